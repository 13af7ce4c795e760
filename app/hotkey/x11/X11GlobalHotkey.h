// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/hotkey/GlobalHotkey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// The global hotkey as a passive key grab on the X root window, made through the application's own
// xcb connection. Every lock variant (none, Caps Lock, Num Lock, both) is grabbed, so the hotkey
// works whatever the lock keys are. Without an X11 connection (offscreen, Wayland without
// XWayland) nothing can be registered.
class X11GlobalHotkey : public GlobalHotkey, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11GlobalHotkey(int id, QObject *parent = nullptr);
    ~X11GlobalHotkey() override;

    Status registerShortcut(const Shortcut &shortcut) override;
    void unregisterShortcut() override;
    bool isSupported() const override { return m_connection != nullptr; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        bool operator==(const Grab &other) const
        {
            return keycodes == other.keycodes && modifiers == other.modifiers;
        }
    };

    void readModifierMasks();
    std::vector<std::uint16_t> lockVariants() const;
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint16_t m_altMask = 0;
    std::uint16_t m_numLockMask = 0;
    Grab m_grab; // empty keycodes: nothing grabbed
    // Auto-repeat: a held key sends more presses, either back to back or each after a release with
    // the same timestamp; only the first press of a hold counts.
    bool m_down = false;
    std::uint32_t m_releaseTime = 0;
};
