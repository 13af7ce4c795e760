// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/hotkey/Shortcut.h"

#include <QWidget>

// Captures the key combination the user presses while it has the focus. A key pressed with no
// modifier or with Shift alone gets Alt added. While only modifier keys are held the value has
// no key; releasing them without a key leaves the value empty. Plain Tab, Enter and Esc keep
// their dialog meaning; with Ctrl or Alt they are captured. Lock keys are never captured.
class HotkeyEdit : public QWidget
{
    Q_OBJECT
public:
    explicit HotkeyEdit(QWidget *parent = nullptr);

    Shortcut value() const { return m_value; }
    // Sets the value without emitting changed(); it does not count as captured.
    void setValue(const Shortcut &value) { m_value = value; }
    // True once the user pressed a combination with a key; the value may have been emptied since.
    bool hasCaptured() const { return m_captured; }

signals:
    // The captured value changed through the keyboard.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setFromKeyboard(const Shortcut &value);

    Shortcut m_value;
    bool m_captured = false;
};
