// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/TrayIcon.h"

#include <QApplication>

// Shows the program's notification-area icon and turns Qt's activation reasons into clicked();
// only Trigger counts, so double and middle clicks emit nothing here.
TrayIcon::TrayIcon(QObject *parent)
    : QSystemTrayIcon(parent)
{
    setObjectName(QStringLiteral("TrayIcon1"));
    setToolTip(QStringLiteral("Lexorant"));
    setIcon(applicationIcon());
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger)
            emit clicked();
    });
}

void TrayIcon::showIcon()
{
    // Read again, as the application's icon may have changed since construction.
    setIcon(applicationIcon());
    show();
}

QIcon TrayIcon::applicationIcon()
{
    return QApplication::windowIcon();
}
