// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/BenchReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

// Notes when a widget is first painted while a condition holds. The time taken is the end of that
// paint pass (a zero timer queued from the paint event), when the frame is on its way to the
// screen.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<bool()> condition)
        : m_widget(widget)
        , m_condition(std::move(condition))
    {
        m_widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }

    // Monotonic ns of the paint, or 0 before it.
    qint64 paintedNs() const { return m_paintedNs; }

    // Runs the event loop until the paint or for timeoutMs; true when it was painted.
    bool waitForPaint(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_paintedNs == 0 && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_paintedNs != 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && !m_seen && m_condition()) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { m_paintedNs = NowNs(); });
        }
        return false;
    }

private:
    QWidget *m_widget;
    std::function<bool()> m_condition;
    bool m_seen = false;
    qint64 m_paintedNs = 0;
};
