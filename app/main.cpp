// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/StopSignals.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "translate/ServiceClient.h"

#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The main window ends the program when it closes, also while it is hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Translates texts between 52 languages."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption endpointOption(
        QStringLiteral("endpoint"),
        QStringLiteral("Asks the translation service at <address> (scheme, host and port) for this "
                       "run, whatever the settings say."),
        QStringLiteral("address"));
    options.addOption(endpointOption);
    options.process(app);

    // A stop asked from outside closes the window as Exit does, so the settings are stored.
    StopSignals stopSignals;
    Settings() = ReadStartupSettings(UserLocaleId());
    const QString endpoint =
        options.isSet(endpointOption) ? options.value(endpointOption) : Settings().Endpoint;
    if (!endpoint.isEmpty())
        SetTranslationEndpoint(endpoint);
    SetRequestDeadlineSeconds(Settings().RequestTimeout);

    int code = 0;
    {
        TFrmMain window;
        QObject::connect(&window, &TFrmMain::closed, &app, &QCoreApplication::quit);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, &QWidget::close);
        window.show();
        code = app.exec();
    }
    CloseSettings();
    return code;
}
