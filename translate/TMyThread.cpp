// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/TMyThread.h"

#include "translate/ServiceClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// Jobs whose body has not ended. Never destroyed: a job abandoned at exit may still end after
// the program's static objects are gone.
struct JobCount
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

JobCount &Jobs()
{
    static auto *jobs = new JobCount;
    return *jobs;
}

} // namespace

TMyThread::TMyThread(JobInput input)
    : QThread(nullptr)
    , m_input(std::move(input))
{
    qRegisterMetaType<JobResult>();
    {
        JobCount &jobs = Jobs();
        const std::lock_guard lock(jobs.mutex);
        ++jobs.running;
    }
    // QThread's own finished(), emitted after the body: the object goes once the thread is done.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TMyThread::TMyThread(JobInput input, const ServiceProfile &profile, RequestFn request)
    : TMyThread(std::move(input))
{
    m_hasProfile = true;
    m_profile = profile;
    m_request = std::move(request);
}

TMyThread::~TMyThread()
{
    // A job deleted without ever running still counts until here.
    bodyEnded();
}

void TMyThread::run()
{
    JobResult result;
    try {
        // Split in place: the text is let go before the first request.
        TakeLines(m_input);
        // A stop also ends the question to the service.
        const RequestCancelScope scope([this] { return m_stop.load(); });
        if (!m_hasProfile) {
            m_profile = ServiceProfileFor(TranslationEndpoint());
            m_request = RequestFunctionFor(m_profile);
        }
        JobControl control;
        control.progress = [this](int done, int total) { emit progress(done, total); };
        control.stop = &m_stop;
        result = RunTranslationJob(m_input, m_profile, m_request, control);
    } catch (...) {
        result.complete = false;
        result.failure = QStringLiteral("an unexpected error stopped the translation");
    }
    if (!RequestsCancelled()) {
        emit finished(result);
    }
    bodyEnded();
}

void TMyThread::bodyEnded()
{
    JobCount &jobs = Jobs();
    const std::lock_guard lock(jobs.mutex);
    if (m_counted) {
        m_counted = false;
        --jobs.running;
        jobs.ended.notify_all();
    }
}

void TMyThread::abandonAll(int waitMs)
{
    SetRequestsCancelled(true);
    JobCount &jobs = Jobs();
    std::unique_lock lock(jobs.mutex);
    jobs.ended.wait_for(lock, std::chrono::milliseconds(waitMs),
                        [&jobs] { return jobs.running == 0; });
}

int TMyThread::runningCount()
{
    JobCount &jobs = Jobs();
    const std::lock_guard lock(jobs.mutex);
    return jobs.running;
}
