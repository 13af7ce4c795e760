// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Parsed before any application object exists, so that
// `--translate`, `--help` and `--version` need no display.
struct CommandLine
{
    enum class Action {
        Window,     // open the window (or bring the running one forward)
        Toggle,     // show or hide the running window
        Translate,  // translate the arguments or standard input and print the result
        Help,       // print the usage
        Version,    // print the version
        RunService, // the guard of the local translation service (started by the program itself)
        Error,      // a mistake on the command line: error says which
    };
    Action action = Action::Window;
    QString error;
    QString endpoint; // --endpoint, empty when not given
    bool newInstance = false;
    bool tray = false;     // start hidden in the notification area
    QString from;          // --from, empty: the settings' source language
    QString to;            // --to, empty: the settings' target language
    QStringList texts;     // the words to translate; none: standard input
    int servicePort = 0;   // --run-service --port
    int idleSeconds = 300; // --run-service --idle-seconds
};

// Parses arguments (the program's name first).
CommandLine ParseCommandLine(const QStringList &arguments);

// The text of `lexorant --help`.
QString CommandLineHelp();
