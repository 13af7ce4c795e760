// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/Routing.h"

#include "translate/TranslationJob.h"

#include <QString>

struct CommandLine;

// Exit statuses of `lexorant --translate`.
enum TranslateExit {
    TranslateOk = 0,
    TranslateFailed = 1,    // the service refused the text, or could not be reached
    TranslateUsage = 2,     // a mistake on the command line: unknown language, no text
    TranslateNoService = 3, // the local service could not be started
};

// Points this run's requests where --endpoint says, else where the Endpoint setting says, else at
// the built-in local service, and gives them the RequestTimeout setting's deadline. The window and
// `--translate` both start with it, once Settings() is read.
void UseServiceSettings(const CommandLine &line);

// The LanguageIndex of a language code (any case), 0 when no language has it.
int LanguageIndexOfCode(const QString &code);

// Runs one translation job over text, whose lines end with "\n", as the window's Translate does:
// through route's profile and request function when it has one (an online service), else
// through the service of TranslationEndpoint() as its profile asks. The answer's line ends are
// "\n".
JobResult TranslateText(const QString &text, const QString &source, const QString &target,
                        const Route &route = {});

// `lexorant --translate`: reads the text (the arguments joined by blanks, else standard input),
// takes the languages from --from and --to or the settings, starts the local service when it is
// needed, prints the translation and gives the exit status. Messages go to standard error.
int RunCommandLineTranslation(const CommandLine &line);
