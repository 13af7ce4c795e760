// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/ChildProcess.h"

#include <QString>

#include <memory>

struct xcb_connection_t;

// An Xvfb server of its own on a free display (1280 x 1024, 24 bits), stopped with the object.
class XServer
{
public:
    XServer();
    ~XServer();

    bool running() const { return !m_display.isEmpty(); }
    // ":N"
    const QString &display() const { return m_display; }
    const QString &error() const { return m_error; }

private:
    std::unique_ptr<ChildProcess> m_process;
    QString m_display;
    QString m_error;
};

// Watches the root window of a display for top-level windows being mapped. Create it before the
// program whose window it waits for is started, so that no map is missed.
class MapWatch
{
public:
    explicit MapWatch(const QString &display);
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool connected() const { return m_connection != nullptr; }

    // Waits for a window that is not override-redirect (no menu, tooltip or splash drawn by the
    // program itself) and at least minWidth x minHeight to be mapped. Gives the monotonic time of
    // the map in ns, or 0 when none came within timeoutMs.
    qint64 waitForMainWindow(int timeoutMs, int minWidth = 200, int minHeight = 150);

private:
    xcb_connection_t *m_connection = nullptr;
};
