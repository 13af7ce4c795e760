// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/hotkey/Shortcut.h"

#include <QObject>

#include <functional>

class QKeyEvent;

// The program's system-wide hotkey: one key combination that reaches the program wherever the
// focus is. The backend is chosen at build time (X11 key grabs); tests put in a fake through
// setFactoryForTests().
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Active,      // registered; pressing it emits activated()
        None,        // nothing registered
        NoKey,       // the shortcut has no key, or the keyboard has no key for it
        Taken,       // another program holds the combination
        Unsupported, // this session offers no global hotkeys (no X11)
    };
    Q_ENUM(Status)

    // id is the number activated() carries.
    explicit GlobalHotkey(int id, QObject *parent = nullptr);

    // Registers shortcut in place of the one held so far and gives the outcome. When the new one
    // cannot be registered, the one held so far stays registered and keeps working.
    virtual Status registerShortcut(const Shortcut &shortcut) = 0;
    // Releases the registered shortcut, if any.
    virtual void unregisterShortcut() = 0;
    // False when no hotkey can work in this session.
    virtual bool isSupported() const = 0;

    int id() const { return m_id; }
    // The state of the registration: Active while a shortcut is registered; otherwise why the
    // last attempt failed (None before any attempt and after unregisterShortcut()).
    Status status() const { return m_status; }
    // The registered shortcut, or the one whose registration failed last when none is.
    Shortcut shortcut() const { return m_shortcut; }

    // Creates the backend of this build, or the test factory's object when one is set.
    static GlobalHotkey *create(int id, QObject *parent);
    static void setFactoryForTests(std::function<GlobalHotkey *(int id, QObject *parent)> factory);

signals:
    // The hotkey was pressed (not sent again while the key is held down).
    void activated(int id);

protected:
    // Backends record each attempt: a failure while a shortcut is active leaves the active one.
    void recordAttempt(const Shortcut &shortcut, Status outcome);
    void recordRelease();

private:
    int m_id;
    Status m_status = Status::None;
    Shortcut m_shortcut;
};

// A sentence for the user in interface language `language` telling why a hotkey is not active,
// naming it by its text. Empty for Active and None.
QString HotkeyProblemText(GlobalHotkey::Status status, const QString &shortcutText, int language);

// The virtual-key code of a key event in this session, independent of Shift (Shift+1 is the key
// "1"); keypad digits give the keypad codes. 0 when the key has none.
int VirtualKeyOfEvent(const QKeyEvent &event);

// Backend hook: defined by the platform file the build chose.
GlobalHotkey *CreatePlatformGlobalHotkey(int id, QObject *parent);
