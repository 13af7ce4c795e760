// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/PopupJob.h"

#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include <QUrl>

TMyThread *StartPopupJob(const QString &text, const QString &source, const QString &target,
                         const Route &route, QObject *context,
                         std::function<void(int, int)> progress,
                         std::function<void(const JobResult &)> finished)
{
    const JobInput input = JobInputForText(text, source, target);

    auto *job = route.kind == RouteKind::Online && route.request
                    ? new TMyThread(input, route.profile, route.request)
                    : new TMyThread(input);
    // Queued: the job's signals come from its worker thread; the connections die with context.
    QObject::connect(
        job, &TMyThread::progress, context,
        [progress = std::move(progress)](int done, int total) {
            if (progress)
                progress(done, total);
        },
        Qt::QueuedConnection);
    QObject::connect(
        job, &TMyThread::finished, context,
        [finished = std::move(finished)](JobResult result) {
            result.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // Every line goes out with a line end and comes back with one; the text had none
            // after its last line.
            if (result.text.endsWith(QLatin1Char('\n')))
                result.text.chop(1);
            if (finished)
                finished(result);
        },
        Qt::QueuedConnection);
    job->start();
    return job;
}

QString PopupServiceName(const Route &route)
{
    if (route.kind == RouteKind::Online)
        return route.profile.name;
    const QUrl endpoint(TranslationEndpoint());
    const QString where = endpoint.port() > 0
                              ? QStringLiteral("%1:%2").arg(endpoint.host()).arg(endpoint.port())
                              : endpoint.host();
    return QStringLiteral("%1 (%2)").arg(route.profile.name, where);
}
