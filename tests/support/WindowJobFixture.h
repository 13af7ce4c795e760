// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The ground of a test that runs translation jobs from the main window: a settings folder of its
// own, English to Spanish in the English interface, no job cancelled, and afterwards every job
// ended and the service endpoint back to the default.
#pragma once

#include "app/settings/Settings.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Call from init(); returns the settings folder, which lives until the test function ends.
inline std::unique_ptr<QTemporaryDir> PrepareWindowJobs()
{
    auto config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()));
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    SetRequestsCancelled(false);
    return config;
}

// Call from cleanup().
inline void EndWindowJobs()
{
    TMyThread::abandonAll(5000);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}
