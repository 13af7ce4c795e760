// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/LocaleRules.h"
#include "app/Settings.h"
#include "app/TFrmMain.h"
#include "translate/ServiceClient.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The main window ends the program when it closes, also while it is hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    Settings() = ReadStartupSettings(UserLocaleId());
    if (!Settings().Endpoint.isEmpty())
        SetTranslationEndpoint(Settings().Endpoint);

    int code = 0;
    {
        TFrmMain window;
        QObject::connect(&window, &TFrmMain::closed, &app, &QCoreApplication::quit);
        window.show();
        code = app.exec();
    }
    CloseSettings();
    return code;
}
