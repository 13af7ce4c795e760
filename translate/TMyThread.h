// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/TranslationJob.h"

#include <QThread>

#include <atomic>

// The worker thread of one translation job. Create it on the UI thread with the job's inputs,
// connect to its signals, then start() it; it deletes itself when its body ends, so nobody keeps
// a pointer to it. It never has a parent and knows no window: results reach the window only
// through queued signal connections, which Qt drops when the receiver is gone.
//
//   auto *job = new TMyThread(input);
//   connect(job, &TMyThread::finished, this, [this](const JobResult &r) { ... });
//   job->start();
//
// Several jobs may run at once; each delivers its own result, and the receiver decides which
// one it shows.
//
// A job made with its input alone asks the service of TranslationEndpoint() how it wants its text
// (ServiceProfileFor(), once per endpoint) and speaks to it with RequestFunctionFor() of that
// profile; one made with a profile and a request function uses those.
class TMyThread : public QThread
{
    Q_OBJECT
public:
    explicit TMyThread(JobInput input);
    TMyThread(JobInput input, const ServiceProfile &profile, RequestFn request);
    ~TMyThread() override;

    // Ends the job at once: no further request, those under way cancelled; it still delivers
    // what was translated before (finished() with result.stopped). Safe from any thread.
    void stop() { m_stop.store(true); }

    // Stops every running job: their requests fail at once and they deliver nothing more. Waits
    // up to waitMs for their threads to end. Called when the program closes its main window; no
    // job runs after it.
    static void abandonAll(int waitMs);

    // Jobs whose body has not ended yet (created and not yet deleted before it ran included).
    static int runningCount();

signals:
    // After each answered request: done of total requests.
    void progress(int done, int total);
    // Once, at the end of the job, unless it was abandoned.
    void finished(const JobResult &result);

protected:
    void run() override;

private:
    void bodyEnded();

    JobInput m_input;
    bool m_hasProfile = false;
    ServiceProfile m_profile;
    RequestFn m_request;
    std::atomic<bool> m_stop{false};
    bool m_counted = true;
};
