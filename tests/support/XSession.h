// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests that run under Xvfb use of the X session: key presses and clicks through xdotool,
// a program's window, and whether the window manager is up.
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

// The X window id of the main window of a program that was started (xdotool's search, waiting up
// to 20 s for it to come); empty when it did not.
inline QString ProgramWindow(const QProcess &program)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"),
                  QString::number(program.processId()), QStringLiteral("--name"),
                  QStringLiteral("^Lexorant$")});
    if (!search.waitForFinished(20000)) {
        search.kill();
        search.waitForFinished();
        return QString();
    }
    return QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0);
}
