// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/Shortcut.h"

#include <QHash>
#include <Qt>

#include <X11/keysym.h>

#include <array>

namespace {

// Codes 8 to 255 are looked up in the reading search; the codes 0 to 7 have no name, so a
// number above 255 never matches.
constexpr int FirstSearchedCode = 8;
constexpr int LastSearchedCode = 0x255;

struct NamedKey
{
    // Used directly as an index into the 256-entry table of keyNames(), so it must stay within 0
    // to 255.
    int code;
    const char *name;
};

// Keys that are neither digits, letters nor function keys, with the names a US keyboard layout
// gives them. Every name is unique, so each reads back as the key that wrote it.
constexpr NamedKey NamedKeys[] = {
    {8, "BkSp"},       {9, "Tab"},           {12, "Num 5"},  {13, "Enter"},    {19, "Pause"},
    {20, "Caps Lock"}, {27, "Esc"},          {32, "Space"},  {33, "PgUp"},     {34, "PgDn"},
    {35, "End"},       {36, "Home"},         {37, "Left"},   {38, "Up"},       {39, "Right"},
    {40, "Down"},      {44, "Prnt Scrn"},    {45, "Ins"},    {46, "Del"},      {93, "Application"},
    {106, "Num *"},    {107, "Num +"},       {109, "Num -"}, {110, "Num Del"}, {111, "Num /"},
    {144, "Num Lock"}, {145, "Scroll Lock"}, {186, ";"},     {187, "="},       {188, ","},
    {189, "-"},        {190, "."},           {191, "/"},     {192, "`"},       {219, "["},
    {220, "\\"},       {221, "]"},           {222, "'"},
};

// Index is the virtual-key code, and codes without a name hold an empty string. The table is built
// on the first call and then shared, so callers may keep references into it.
const std::array<QString, 256> &keyNames()
{
    static const std::array<QString, 256> names = [] {
        std::array<QString, 256> table;
        for (const NamedKey &key : NamedKeys)
            table[key.code] = QString::fromLatin1(key.name);
        for (int c = '0'; c <= '9'; ++c)
            table[c] = QString(QLatin1Char(char(c)));
        for (int c = 'A'; c <= 'Z'; ++c)
            table[c] = QString(QLatin1Char(char(c)));
        // Keypad digits get the same names as the main digits, so text cannot tell them apart:
        // code 101 is written as "5", and "5" reads back as 53.
        for (int digit = 0; digit <= 9; ++digit)
            table[96 + digit] = QString::number(digit);
        // F1 is code 112 and F24 is 135, hence the base of 111.
        for (int f = 1; f <= 24; ++f)
            table[111 + f] = QStringLiteral("F%1").arg(f);
        return table;
    }();
    return names;
}

// Strips one leading modifier prefix from text at pos; false when none matches there.
bool stripPrefix(const QString &text, int &pos, Shortcut &shortcut)
{
    struct Prefix
    {
        // The flag is a pointer to member, so one loop can set whichever of the three modifiers
        // the matched text names.
        QLatin1String text;
        bool Shortcut::*flag;
    };
    static const Prefix prefixes[] = {
        {QLatin1String("Shift+"), &Shortcut::shift},
        {QLatin1String("Ctrl+"), &Shortcut::ctrl},
        {QLatin1String("^"), &Shortcut::ctrl},
        {QLatin1String("Alt+"), &Shortcut::alt},
    };
    const QStringView rest = QStringView(text).mid(pos);
    for (const Prefix &prefix : prefixes) {
        if (rest.startsWith(prefix.text, Qt::CaseInsensitive)) {
            shortcut.*prefix.flag = true;
            pos += prefix.text.size();
            return true;
        }
    }
    return false;
}

// One row of the table that both conversions scan from the top, by code or by keysym. A code may
// have several rows, but a keysym should appear once, because a later row for it would never be
// reached.
struct KeysymKey
{
    unsigned int keysym;
    int code;
};

// Virtual-key code to keysym; the first row of a code is the keysym it is grabbed as.
constexpr KeysymKey KeysymKeys[] = {
    {XK_BackSpace, 8},
    {XK_Tab, 9},
    {XK_KP_Begin, 12},
    {XK_Return, 13},
    {XK_Pause, 19},
    {XK_Caps_Lock, 20},
    {XK_Escape, 27},
    {XK_space, 32},
    {XK_Prior, 33},
    {XK_Next, 34},
    {XK_End, 35},
    {XK_Home, 36},
    {XK_Left, 37},
    {XK_Up, 38},
    {XK_Right, 39},
    {XK_Down, 40},
    {XK_Print, 44},
    {XK_Insert, 45},
    {XK_Delete, 46},
    {XK_Menu, 93},
    {XK_KP_Multiply, 106},
    {XK_KP_Add, 107},
    {XK_KP_Subtract, 109},
    {XK_KP_Decimal, 110},
    {XK_KP_Divide, 111},
    {XK_Num_Lock, 144},
    {XK_Scroll_Lock, 145},
    {XK_semicolon, 186},
    {XK_equal, 187},
    {XK_comma, 188},
    {XK_minus, 189},
    {XK_period, 190},
    {XK_slash, 191},
    {XK_grave, 192},
    {XK_bracketleft, 219},
    {XK_backslash, 220},
    {XK_bracketright, 221},
    {XK_apostrophe, 222},
    // Keysyms that only read: other keysyms of the same key.
    {XK_ISO_Left_Tab, 9},
    {XK_KP_Tab, 9},
    {XK_KP_Enter, 13},
    {XK_Break, 19},
    {XK_KP_Space, 32},
    {XK_KP_Prior, 33},
    {XK_KP_Next, 34},
    {XK_KP_End, 35},
    {XK_KP_Home, 36},
    {XK_KP_Left, 37},
    {XK_KP_Up, 38},
    {XK_KP_Right, 39},
    {XK_KP_Down, 40},
    {XK_Sys_Req, 44},
    {XK_KP_Insert, 45},
    {XK_KP_Delete, 46},
};

} // namespace

// The sum can be split again as long as key stays below 0x2000, where the modifier bits begin.
// Ctrl+O is 0x4F + 0x4000 = 0x404F.
int Shortcut::toNumber() const
{
    return key + (shift ? ShortcutShift : 0) + (ctrl ? ShortcutCtrl : 0) + (alt ? ShortcutAlt : 0);
}

Shortcut Shortcut::fromNumber(int number)
{
    Shortcut shortcut;
    // Keeps the 13 bits below the Shift bit; bits above the Alt bit are dropped.
    shortcut.key = number & 0x1FFF;
    shortcut.shift = (number & ShortcutShift) != 0;
    shortcut.ctrl = (number & ShortcutCtrl) != 0;
    shortcut.alt = (number & ShortcutAlt) != 0;
    return shortcut;
}

// These bits differ from those of toNumber(): Ctrl+Alt gives 2 | 1 = 3 here.
int SystemModifiers(const Shortcut &shortcut)
{
    return (shortcut.shift ? MOD_SHIFT : 0) | (shortcut.ctrl ? MOD_CONTROL : 0) |
           (shortcut.alt ? MOD_ALT : 0);
}

QString KeyName(int keyCode)
{
    // The mask keeps the index inside the table for whatever number is passed; 0x141 gives the
    // name of 0x41, "A".
    return keyNames()[keyCode & 0xFF];
}

QString ShortcutText(const Shortcut &shortcut)
{
    const QString name = KeyName(shortcut.key);
    // Key 0 has no name, so modifiers held without a key also give empty text rather than a bare
    // "Ctrl+".
    if (name.isEmpty())
        return QString();
    QString text;
    if (shortcut.shift)
        text += QLatin1String("Shift+");
    if (shortcut.ctrl)
        text += QLatin1String("Ctrl+");
    if (shortcut.alt)
        text += QLatin1String("Alt+");
    return text + name;
}

// Prefixes are stripped first, then the remainder must match a key name as a whole.
// "ctrl+SHIFT+f5" moves pos from 0 to 5 to 11, and the rest "f5" matches code 116 with Ctrl and
// Shift set.
Shortcut ParseShortcut(const QString &text)
{
    Shortcut shortcut;
    int pos = 0;
    // The call does all the work. The loop ends because each success moves pos forward by at least
    // one character.
    while (stripPrefix(text, pos, shortcut)) {
    }
    const QStringView rest = QStringView(text).mid(pos);
    // A new object is returned instead of shortcut, which may already carry modifier flags from
    // the prefixes.
    if (rest.isEmpty())
        return Shortcut();
    // The lowest matching code wins, so a digit reads as the main key (48 to 57) and not as the
    // keypad key (96 to 105) of the same name.
    for (int code = FirstSearchedCode; code <= LastSearchedCode; ++code) {
        const QString &name = keyNames()[code & 0xFF];
        if (!name.isEmpty() && rest.compare(name, Qt::CaseInsensitive) == 0) {
            shortcut.key = code;
            return shortcut;
        }
    }
    return Shortcut();
}

QString UpperCaseAsciiLetters(const QString &text)
{
    QString result = text;
    // Changes the copy in place; the range test leaves accented and non-Latin letters alone, which
    // a full Unicode upper-casing would not.
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

unsigned int KeysymFromVirtualKey(int keyCode)
{
    if (keyCode >= '0' && keyCode <= '9')
        return XK_0 + unsigned(keyCode - '0');
    // Letters give the lower-case keysym, although their virtual-key codes are those of the
    // capitals.
    if (keyCode >= 'A' && keyCode <= 'Z')
        return XK_a + unsigned(keyCode - 'A');
    if (keyCode >= 96 && keyCode <= 105)
        return XK_KP_0 + unsigned(keyCode - 96);
    if (keyCode >= 112 && keyCode <= 135)
        return XK_F1 + unsigned(keyCode - 112);
    // Row order matters here: code 13 finds XK_Return before XK_KP_Enter. Putting an alternative
    // keysym above the main one would change which key is grabbed.
    for (const KeysymKey &entry : KeysymKeys) {
        if (entry.code == keyCode)
            return entry.keysym;
    }
    return 0;
}

// Not a strict inverse of KeysymFromVirtualKey(): several keysyms share a code, so XK_KP_Enter
// gives 13, which converts back to XK_Return.
int VirtualKeyFromKeysym(unsigned int keysym)
{
    if (keysym >= XK_0 && keysym <= XK_9)
        return int('0' + (keysym - XK_0));
    if (keysym >= XK_a && keysym <= XK_z)
        return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return int('A' + (keysym - XK_A));
    // These keysyms come with Num Lock on. With it off the same keys send others, found in the
    // table below: the keypad 0 is 96 here but 45 as XK_KP_Insert.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return int(96 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return int(112 + (keysym - XK_F1));
    for (const KeysymKey &entry : KeysymKeys) {
        if (entry.keysym == keysym)
            return entry.code;
    }
    return 0;
}

int VirtualKeyFromQtKey(int qtKey, bool keypad)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? 96 : '0') + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Must come before the general table, where the same Qt keys mean main keys: Key_Asterisk is
    // 106 here but '8' there, and Key_Plus is 107 against 187. Keypad keys not listed, such as
    // Enter and the arrows, fall through to that table.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Clear:
            return 12;
        default:
            break;
        }
    }
    // Several Qt keys may share a code, since Qt reports the shifted symbol and not the key: both
    // Key_Semicolon and Key_Colon lead to 186.
    static const QHash<int, int> keys = {
        {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
        {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},         {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},       {Qt::Key_SysReq, 44},
        {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
        {Qt::Key_Menu, 93},        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
        {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},
        {Qt::Key_Less, 188},       {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},
        {Qt::Key_Bar, 220},        {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},   {Qt::Key_ParenRight, '0'},
        {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
    };
    return keys.value(qtKey, 0);
}
