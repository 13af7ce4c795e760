// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/StopSignals.h"
#include "app/desktop/CommandLine.h"
#include "app/desktop/CommandLineTranslation.h"
#include "app/desktop/DesktopSession.h"
#include "app/desktop/Instance.h"
#include "app/desktop/ServiceLauncher.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"

#include <cstdio>

namespace {
QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void Print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The commands that need no display run on a core application object.
int RunWithoutWindow(int argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(LEXORANT_VERSION));
    switch (line.action) {
    case CommandLine::Action::Help:
        Print(stdout, CommandLineHelp());
        return 0;
    case CommandLine::Action::Version:
        Print(stdout, QStringLiteral("Lexorant %1\n").arg(QStringLiteral(LEXORANT_VERSION)));
        return 0;
    case CommandLine::Action::Translate:
        return RunCommandLineTranslation(line);
    case CommandLine::Action::RunService:
        return RunServiceGuard(line.servicePort, line.idleSeconds);
    default:
        Print(stderr, QStringLiteral("lexorant: %1\nTry 'lexorant --help'.\n").arg(line.error));
        return 2;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    const CommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (line.action != CommandLine::Action::Window && line.action != CommandLine::Action::Toggle)
        return RunWithoutWindow(argc, argv, line);

    Application app(argc, argv);
    // The main window ends the program when it closes, also while it is hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    // A later start hands its wish to the running copy, which alone may hold the hotkey. The claim
    // comes first: the first copy pays no call to ask whether another runs, and of two copies
    // started at once the one that lost the claim hands over to the other.
    InstanceServer instance;
    if (!line.newInstance && instance.claim() == InstanceServer::Claim::Taken &&
        SendToRunningInstance(line.action == CommandLine::Action::Toggle
                                  ? InstanceCommand::Toggle
                                  : InstanceCommand::Activate))
        return 0;

    // A stop asked from outside closes the window as Exit does, so the settings are stored.
    StopSignals stopSignals;
    Settings() = ReadStartupSettings(UserLocaleId());
    UseServiceSettings(line);

    int code = 0;
    {
        TFrmMain window;
        DesktopSession desktop(&window, line.newInstance ? nullptr : &instance);
        QObject::connect(&window, &TFrmMain::closed, &app, &QCoreApplication::quit);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, &QWidget::close);
        // Started into the notification area, the window is not shown until it is asked for.
        if (line.tray)
            desktop.startInTray();
        else
            window.show();
        desktop.startServiceIfNeeded();
        code = app.exec();
    }
    CloseSettings();
    return code;
}
