// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/hotkey/GlobalHotkey.h"

#include <QList>

// A global hotkey without a window system: combinations listed in taken are "held by another
// program"; press() stands for the user pressing the registered combination. With unsupported
// set it stands for a session without global hotkeys.
class FakeGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    explicit FakeGlobalHotkey(int id = 1, QObject *parent = nullptr)
        : GlobalHotkey(id, parent)
    {
    }

    Status registerShortcut(const Shortcut &shortcut) override
    {
        attempts << shortcut;
        Status outcome = Status::Active;
        if (unsupported)
            outcome = Status::Unsupported;
        else if (shortcut.isEmpty())
            outcome = Status::NoKey;
        else if (taken.contains(shortcut))
            outcome = Status::Taken;
        recordAttempt(shortcut, outcome);
        return outcome;
    }
    void unregisterShortcut() override { recordRelease(); }
    bool isSupported() const override { return !unsupported; }

    void press()
    {
        if (status() == Status::Active)
            emit activated(id());
    }

    QList<Shortcut> taken;
    QList<Shortcut> attempts;
    bool unsupported = false;
};
