// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A key combination: a Windows virtual-key code (0: no key) plus any of Shift, Ctrl and Alt. The
// "Hotkey" setting holds it as shortcut text ("Shift+Ctrl+Alt+F5", "Ctrl+O").
struct Shortcut
{
    int key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool isEmpty() const { return key == 0; }

    // The single-number form: the key code plus 0x2000 for Shift, 0x4000 for Ctrl, 0x8000 for Alt.
    int toNumber() const;
    static Shortcut fromNumber(int number);

    bool operator==(const Shortcut &other) const
    {
        return key == other.key && shift == other.shift && ctrl == other.ctrl && alt == other.alt;
    }
    bool operator!=(const Shortcut &other) const { return !(*this == other); }
};

constexpr int ShortcutShift = 0x2000;
constexpr int ShortcutCtrl = 0x4000;
constexpr int ShortcutAlt = 0x8000;

// Modifier numbers of a system hotkey; the Windows key is never used.
constexpr int MOD_ALT = 1;
constexpr int MOD_CONTROL = 2;
constexpr int MOD_SHIFT = 4;

// The sum of MOD_SHIFT, MOD_CONTROL and MOD_ALT for the modifiers the shortcut has.
int SystemModifiers(const Shortcut &shortcut);

// The name of a key code's low byte: "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp" ... "Down",
// "Ins", "Del", the digit or letter itself, keypad digits as plain digits, "F1" to "F24", and the
// names a US keyboard gives the other keys (";", "Num *", "Caps Lock"...). Empty when the key has
// no name.
QString KeyName(int keyCode);

// Writes a shortcut: the prefixes "Shift+", "Ctrl+", "Alt+" in this order, then the key's name.
// Empty when the key has no name.
QString ShortcutText(const Shortcut &shortcut);

// Reads shortcut text: prefixes "Shift+", "Ctrl+" (or "^") and "Alt+" in any order and case, then
// a key name in any case. Gives an empty shortcut (no key, no modifiers) when nothing is left after
// the prefixes or the rest names no key.
Shortcut ParseShortcut(const QString &text);

// Upper-cases the letters a to z and leaves every other character as it is.
QString UpperCaseAsciiLetters(const QString &text);

// The X keysym that stands for a virtual-key code, 0 when there is none.
unsigned int KeysymFromVirtualKey(int keyCode);

// The virtual-key code of an X keysym (letters in either case, keypad keys with and without Num
// Lock), 0 when there is none.
int VirtualKeyFromKeysym(unsigned int keysym);

// The virtual-key code of a Qt key code, for key events that carry no native key data. keypad
// tells that the key came from the numeric keypad. Shifted symbols map to their key on a US
// keyboard ("!" is the key "1"). 0 when there is none.
int VirtualKeyFromQtKey(int qtKey, bool keypad);
