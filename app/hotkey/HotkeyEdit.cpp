// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/HotkeyEdit.h"

#include "app/hotkey/GlobalHotkey.h"

#include <QKeyEvent>

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The modifier a modifier key stands for; X reports the modifiers as they were before the event.
Qt::KeyboardModifiers modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

Shortcut modifiersOnly(Qt::KeyboardModifiers modifiers)
{
    Shortcut value;
    value.shift = modifiers.testFlag(Qt::ShiftModifier);
    value.ctrl = modifiers.testFlag(Qt::ControlModifier);
    value.alt = modifiers.testFlag(Qt::AltModifier);
    return value;
}

bool isLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

bool isDialogKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

HotkeyEdit::HotkeyEdit(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void HotkeyEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (!ctrl && !alt && isDialogKey(event->key())) {
        event->ignore();
        return;
    }
    event->accept();
    // Lock keys only switch their lock; holding a key down captures it once.
    if (event->isAutoRepeat() || isLockKey(event->key()))
        return;

    Shortcut value = modifiersOnly(modifiers | modifierOf(event->key()));
    if (!isModifierKey(event->key())) {
        value.key = VirtualKeyOfEvent(*event);
        if (value.key == 0)
            return; // a key that cannot be a hotkey: keep what was captured
        if (!value.ctrl && !value.alt)
            value.alt = true;
    }
    setFromKeyboard(value);
}

void HotkeyEdit::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->isAutoRepeat() || isLockKey(event->key()) || !m_value.isEmpty())
        return;
    // Only modifiers were held: the value follows them and is empty once all are up.
    setFromKeyboard(modifiersOnly(event->modifiers() & ~modifierOf(event->key())));
}

void HotkeyEdit::setFromKeyboard(const Shortcut &value)
{
    if (!value.isEmpty())
        m_captured = true;
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}
