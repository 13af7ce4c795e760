// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/Routing.h"
#include "translate/TranslationJob.h"

#include <QString>

#include <functional>

class QObject;
class TMyThread;

// The popup's one way into the translation job: translates text (lines separated by "\n") from
// the source to the target language code on a worker thread of its own, routed as the window
// routes its jobs: an online route's job goes to its service with its profile, any other asks
// the endpoint of TranslationEndpoint() how it wants its text. progress and finished are called
// on context's thread, and not at all once context is gone or the job was abandoned. The
// result's text has "\n" line ends. Gives the job, which deletes itself when it ends: keep it in
// a QPointer to stop it.
TMyThread *StartPopupJob(const QString &text, const QString &source, const QString &target,
                         const Route &route, QObject *context,
                         std::function<void(int done, int total)> progress,
                         std::function<void(const JobResult &result)> finished);

// The service a translation of the popup comes from, as the popup names it: the route's service,
// and for the offline engine the host and port it runs at.
QString PopupServiceName(const Route &route);
