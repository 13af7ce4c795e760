// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests that run under Xvfb use of the X session: key presses and clicks through xdotool,
// and whether the window manager is up.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QtTest>

// Runs xdotool with arguments; the test fails when it does not succeed.
inline void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// True once a window manager has announced itself on the root window.
inline bool windowManagerReady()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished() && xprop.readAllStandardOutput().contains("window id");
}
