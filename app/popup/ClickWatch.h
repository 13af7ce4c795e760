// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

struct xcb_connection_t;

// Reports every mouse button pressed anywhere on the X display while it watches, with the
// pointer's place, without grabbing anything: other programs keep their clicks. It listens to
// XInput 2 raw button events on the root window. Without X11 (or XInput 2.2) it reports nothing.
class ClickWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit ClickWatch(QObject *parent = nullptr);
    ~ClickWatch() override;

    void start();
    void stop();
    bool isWatching() const { return m_watching; }
    // False where no click can be seen (no X11, no XInput 2.2).
    bool isSupported() const { return m_opcode != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A button went down; position is the pointer's place on the display.
    void pressed(QPoint position);

private:
    void select(bool on);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_opcode = 0;
    bool m_watching = false;
};
