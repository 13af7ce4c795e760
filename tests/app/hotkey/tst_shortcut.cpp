// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/Shortcut.h"

#include <QtTest>

#include <X11/keysym.h>

// Checks the conversions between shortcut text, the packed number form, X11 keysyms, Qt key codes
// and the virtual-key code they meet in. Slots ending in _data fill a table, and Qt Test runs the
// slot of the same name once per row. The other slots hold fixed cases or loop over the code range
// to prove that a conversion can be undone. No state passes between slots, so they can run alone
// or in any order.
class TestShortcut : public QObject
{
    Q_OBJECT
private slots:
    void readAndWrite_data();
    void readAndWrite();
    void writeOnly_data();
    void writeOnly();
    void everyNamedKeyReadsBack();
    void numberForm();
    void upperCase();
    void keysyms_data();
    void keysyms();
    void everyKeysymReadsBack();
    void qtKeys_data();
    void qtKeys();
};

// Text as stored -> key, system modifiers, and the text written back from what was read.
void TestShortcut::readAndWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("written");

    QTest::newRow("default Ctrl+O") << "Ctrl+O" << 0x4F << MOD_CONTROL << "Ctrl+O";
    // 7 is all three modifier bits set at once.
    QTest::newRow("all modifiers") << "Shift+Ctrl+Alt+F5" << 0x74 << 7 << "Shift+Ctrl+Alt+F5";
    QTest::newRow("other order and case")
        << "alt+ctrl+shift+f5" << 0x74 << 7 << "Shift+Ctrl+Alt+F5";
    QTest::newRow("caret is Ctrl") << "^O" << 0x4F << MOD_CONTROL << "Ctrl+O";
    // The caret may follow other prefixes. Writing has its own fixed order, Shift, Ctrl, Alt, so
    // Ctrl comes out first here.
    QTest::newRow("caret with others")
        << "alt+^k" << 0x4B << (MOD_ALT | MOD_CONTROL) << "Ctrl+Alt+K";
    QTest::newRow("repeated prefix") << "Shift+shift+A" << 0x41 << MOD_SHIFT << "Shift+A";
    QTest::newRow("no modifier") << "F12" << 123 << 0 << "F12";
    QTest::newRow("named key") << "ctrl+pgdn" << 34 << MOD_CONTROL << "Ctrl+PgDn";
    // This plus belongs to the key name, so the text can't simply be split at every plus sign.
    QTest::newRow("name with a plus") << "Ctrl+Num +" << 107 << MOD_CONTROL << "Ctrl+Num +";
    QTest::newRow("US key name") << "Alt+;" << 186 << MOD_ALT << "Alt+;";
    QTest::newRow("main-row digit") << "Ctrl+5" << 53 << MOD_CONTROL << "Ctrl+5";
    QTest::newRow("highest function key") << "Shift+F24" << 135 << MOD_SHIFT << "Shift+F24";

    // From here on the text is refused as a whole: a valid prefix leaves no modifier behind, and
    // the result is written as empty text.
    QTest::newRow("prefix alone") << "Ctrl+" << 0 << 0 << "";
    QTest::newRow("prefixes alone") << "Shift+Alt+" << 0 << 0 << "";
    QTest::newRow("empty") << "" << 0 << 0 << "";
    QTest::newRow("unknown name") << "Ctrl+Banana" << 0 << 0 << "";
    QTest::newRow("modifier as key") << "Ctrl+Alt" << 0 << 0 << "";
    // Not cut down to Ctrl+O: whatever follows the prefixes must be exactly one key name.
    QTest::newRow("trailing text") << "Ctrl+O+" << 0 << 0 << "";
    QTest::newRow("leading space") << " Ctrl+O" << 0 << 0 << "";
}

void TestShortcut::readAndWrite()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, written);

    const Shortcut shortcut = ParseShortcut(text);
    QCOMPARE(shortcut.key, key);
    QCOMPARE(SystemModifiers(shortcut), modifiers);
    QCOMPARE(ShortcutText(shortcut), written);
}

void TestShortcut::writeOnly_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    // Keypad digits are codes 96 to 105 and are written like the main row. 101 is 96 + 5, so it
    // gives "5", which would read back as 53; hence a table for writing only.
    QTest::newRow("keypad 5 is the plain digit") << (ShortcutCtrl | 101) << "Ctrl+5";
    QTest::newRow("keypad 0") << (ShortcutAlt | 96) << "Alt+0";
    QTest::newRow("modifier order")
        << (ShortcutAlt | ShortcutCtrl | ShortcutShift | 'K') << "Shift+Ctrl+Alt+K";
    QTest::newRow("function key") << 112 << "F1";
    QTest::newRow("backspace") << 8 << "BkSp";
    // Modifiers without a key give empty text, not a dangling "Ctrl+".
    QTest::newRow("no key") << ShortcutCtrl << "";
    QTest::newRow("key without a name") << (ShortcutCtrl | 91) << "";
}

void TestShortcut::writeOnly()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(ShortcutText(Shortcut::fromNumber(number)), text);
}

// Names must be unique: a name that two keys shared would read back as the lower code.
void TestShortcut::everyNamedKeyReadsBack()
{
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const QString name = KeyName(code);
        // Keypad digits share their names with the main row, so they can't read back as their own
        // code.
        if (name.isEmpty() || (code >= 96 && code <= 105))
            continue;
        ++named;
        // Ctrl is left out so that the check below also catches a modifier that was never in the
        // text.
        const Shortcut shortcut = ParseShortcut(QStringLiteral("Shift+Alt+") + name);
        QVERIFY2(
            shortcut.key == code,
            qPrintable(
                QStringLiteral("%1 read as %2 for code %3").arg(name).arg(shortcut.key).arg(code)));
        QVERIFY(shortcut.shift && shortcut.alt && !shortcut.ctrl);
    }
    // Without this the loop would pass even if KeyName gave no names at all.
    QVERIFY(named > 80);
    for (int code = 0; code < 8; ++code)
        QVERIFY(KeyName(code).isEmpty());
}

void TestShortcut::numberForm()
{
    // 32833 is 0x8041: the Alt flag 0x8000 plus 0x41, the code of A.
    const Shortcut altA = Shortcut::fromNumber(32833);
    QCOMPARE(ShortcutText(altA), QStringLiteral("Alt+A"));
    QCOMPARE(SystemModifiers(altA), MOD_ALT);
    const Shortcut all = ParseShortcut(QStringLiteral("Shift+Ctrl+Alt+F5"));
    // The flags lie above the low byte that holds the key, so adding them can't carry: the sum is
    // 0xE074.
    QCOMPARE(all.toNumber(), 0x74 + 0x2000 + 0x4000 + 0x8000);
    QCOMPARE(Shortcut::fromNumber(all.toNumber()), all);
}

void TestShortcut::upperCase()
{
    QCOMPARE(UpperCaseAsciiLetters(QStringLiteral("Ctrl+O")), QStringLiteral("CTRL+O"));
    QCOMPARE(UpperCaseAsciiLetters(QStringLiteral("shift+num del")),
             QStringLiteral("SHIFT+NUM DEL"));
    // Only a to z: other letters keep their case.
    QCOMPARE(UpperCaseAsciiLetters(QStringLiteral("alt+ä")), QStringLiteral("ALT+ä"));
}

void TestShortcut::keysyms_data()
{
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<int>("key");
    QTest::newRow("lower-case letter") << uint(XK_o) << 0x4F;
    QTest::newRow("upper-case letter") << uint(XK_O) << 0x4F;
    QTest::newRow("keypad digit") << uint(XK_KP_5) << 101;
    // With Num Lock off the keypad 1 key sends this keysym, which shares code 35 with the ordinary
    // End key.
    QTest::newRow("keypad without Num Lock") << uint(XK_KP_End) << 35;
    // X usually reports Tab with Shift held as this separate keysym; it must still count as Tab.
    QTest::newRow("shift-tab") << uint(XK_ISO_Left_Tab) << 9;
    QTest::newRow("keypad enter") << uint(XK_KP_Enter) << 13;
    QTest::newRow("F5") << uint(XK_F5) << 0x74;
    QTest::newRow("US punctuation") << uint(XK_bracketleft) << 219;
    QTest::newRow("no key") << uint(XK_Shift_L) << 0;
}

void TestShortcut::keysyms()
{
    QFETCH(uint, keysym);
    QFETCH(int, key);
    QCOMPARE(VirtualKeyFromKeysym(keysym), key);
}

void TestShortcut::everyKeysymReadsBack()
{
    for (int code = 1; code < 256; ++code) {
        const unsigned int keysym = KeysymFromVirtualKey(code);
        // 0 means that the code has no keysym, so there is nothing to read back.
        if (keysym == 0)
            continue;
        // Several keysyms may share a code, as both cases of O do; the one chosen for a code must
        // lead back to it.
        QVERIFY2(VirtualKeyFromKeysym(keysym) == code, qPrintable(QString::number(code)));
    }
    // Every key that has a name can be grabbed.
    for (int code = 8; code < 256; ++code) {
        // Keypad digits are not skipped here, since each needs a keysym of its own despite the
        // shared name.
        if (!KeyName(code).isEmpty())
            QVERIFY2(KeysymFromVirtualKey(code) != 0, qPrintable(KeyName(code)));
    }
}

void TestShortcut::qtKeys_data()
{
    QTest::addColumn<int>("qtKey");
    // Qt gives both 5 keys the same key code, so only this flag tells 53 from 101.
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("key");
    QTest::newRow("letter") << int(Qt::Key_O) << false << 0x4F;
    QTest::newRow("digit") << int(Qt::Key_5) << false << 53;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << true << 101;
    // Qt reports the shifted symbol; on a US layout "!" is on the 1 key, so the code is 49.
    QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << false << 49;
    QTest::newRow("slash") << int(Qt::Key_Slash) << false << 191;
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << true << 111;
    QTest::newRow("F24") << int(Qt::Key_F24) << false << 135;
    QTest::newRow("modifier") << int(Qt::Key_Control) << false << 0;
}

void TestShortcut::qtKeys()
{
    QFETCH(int, qtKey);
    QFETCH(bool, keypad);
    QFETCH(int, key);
    QCOMPARE(VirtualKeyFromQtKey(qtKey, keypad), key);
}

// Runs without a GUI application, so no display is needed: the keysyms here are plain constants.
QTEST_GUILESS_MAIN(TestShortcut)
#include "tst_shortcut.moc"
