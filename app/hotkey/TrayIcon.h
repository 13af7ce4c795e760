// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSystemTrayIcon>

// The notification-area icon that stands for the program while its window is hidden: hint
// "Lexorant", the application's icon, hidden at start. A left click emits clicked(); a right click
// opens the context menu the window gives it.
class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);

    // Takes the application's current icon and shows the icon in the notification area. Where
    // the desktop has none, the icon appears once a notification area starts.
    void showIcon();

    // The application's icon.
    static QIcon applicationIcon();

signals:
    void clicked();
};
