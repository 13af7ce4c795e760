// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/TFrmMain.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The main window ends the program when it closes, also while it is hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    int code = 0;
    {
        TFrmMain window;
        QObject::connect(&window, &TFrmMain::closed, &app, &QCoreApplication::quit);
        window.show();
        code = app.exec();
    }
    return code;
}
