// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/BenchReport.h"

#include <QTimer>

#include <algorithm>

// A 10 ms precise timer on the UI thread that keeps the longest time between two of its ticks:
// how long the event loop was kept from running.
class GapMeter
{
public:
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_last = NowNs();
        m_maxGapNs = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double maxGapMs() const { return double(m_maxGapNs) / 1e6; }

private:
    void tick()
    {
        const qint64 now = NowNs();
        m_maxGapNs = std::max(m_maxGapNs, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_maxGapNs = 0;
};
