// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lexorant"));
    window.show();
    return app.exec();
}
