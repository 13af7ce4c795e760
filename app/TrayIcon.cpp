// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrayIcon.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

// Puts the program in the notification area and turns a plain click into clicked(). The
// constructor and showIcon() both take their picture from applicationIcon(), which prefers the
// application's window icon and otherwise draws a mark once and keeps it.
TrayIcon::TrayIcon(QObject *parent)
    : QSystemTrayIcon(parent)
{
    setObjectName(QStringLiteral("TrayIcon1"));
    setToolTip(QStringLiteral("Lexorant"));
    setIcon(applicationIcon());
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        // Other reasons, such as a double or middle click, do not emit clicked().
        if (reason == Trigger)
            emit clicked();
    });
}

void TrayIcon::showIcon()
{
    // Fetched again because the window icon may have been set after construction.
    setIcon(applicationIcon());
    show();
}

QIcon TrayIcon::applicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon;
    // A white "L" on a blue rounded square, drawn at the sizes trays ask for.
    static const QIcon mark = [] {
        QIcon drawn;
        for (int size : {16, 22, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x1f, 0x5f, 0xbf));
            painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
            QFont font;
            font.setBold(true);
            // Integer division: 22 gives 16 pixels, 48 gives 36.
            font.setPixelSize(size * 3 / 4);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("L"));
            // Ends the drawing before the icon takes the pixmap.
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return mark;
}
