// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/TranslationJob.h"

#include <QString>

#include <functional>

class QObject;

// The popup's one way into the translation job: translates text (lines separated by "\n") from
// the source to the target language code on a worker thread of its own. progress and finished are
// called on context's thread, and not at all once context is gone or the job was abandoned.
// The result's text has "\n" line ends.
void StartPopupJob(const QString &text, const QString &source, const QString &target,
                   QObject *context, std::function<void(int done, int total)> progress,
                   std::function<void(const JobResult &result)> finished);

// The service a translation of the popup comes from, as the popup names it.
QString PopupServiceName();
