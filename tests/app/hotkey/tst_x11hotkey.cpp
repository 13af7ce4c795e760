// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 backend against a real X server: key presses are real XTEST events sent by xdotool.
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/x11/X11GlobalHotkey.h"

#include "tests/support/XSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace {

// Lets events that the server sent reach the application, then counts the activations.
int activationsAfter(QSignalSpy &spy, int waitMs = 400)
{
    QTest::qWait(waitMs);
    return spy.count();
}

// Another X client, with its own connection, holding a key grab on the root window.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return code != 0 && error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

// Records the virtual-key code of each key press it receives, lock keys left out.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = VirtualKeyOfEvent(*event);
        if (key != 0 && key != 144)
            keys << key;
    }
};

} // namespace

class TestX11Hotkey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pressReachesTheProgram();
    void everyLockVariantIsGrabbed();
    void holdingTheKeyActivatesOnce();
    void combinationHeldByAnotherClient();
    void unregisteredKeyIsIgnored();
    void keyEventsGiveVirtualKeys();
};

void TestX11Hotkey::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestX11Hotkey::pressReachesTheProgram()
{
    X11GlobalHotkey hotkey(7);
    QVERIFY(hotkey.isSupported());
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);
    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Ctrl+O"))),
             GlobalHotkey::Status::Active);
    QCOMPARE(hotkey.status(), GlobalHotkey::Status::Active);

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.first().first().toInt(), 7);
    // Another modifier set or another key is not the hotkey.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+o"), QStringLiteral("o"),
             QStringLiteral("ctrl+p")});
    QCOMPARE(activationsAfter(spy), 1);

    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Shift+Ctrl+Alt+F5"))),
             GlobalHotkey::Status::Active);
    xdotool({QStringLiteral("key"), QStringLiteral("shift+ctrl+alt+F5"), QStringLiteral("ctrl+o")});
    QCOMPARE(activationsAfter(spy), 2);
}

void TestX11Hotkey::everyLockVariantIsGrabbed()
{
    X11GlobalHotkey hotkey(1);
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);
    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Alt+K"))),
             GlobalHotkey::Status::Active);
    const QStringList locks[] = {{},
                                 {QStringLiteral("Num_Lock")},
                                 {QStringLiteral("Caps_Lock")},
                                 {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}};
    int expected = 0;
    for (const QStringList &lock : locks) {
        for (const QString &key : lock)
            xdotool({QStringLiteral("key"), key});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+k")});
        ++expected;
        QVERIFY2(activationsAfter(spy) == expected, qPrintable(lock.join(QLatin1Char('+'))));
        for (const QString &key : lock)
            xdotool({QStringLiteral("key"), key});
    }
}

void TestX11Hotkey::holdingTheKeyActivatesOnce()
{
    X11GlobalHotkey hotkey(1);
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);
    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Ctrl+O"))),
             GlobalHotkey::Status::Active);
    // Held past the server's auto-repeat delay; a second press of the held key, as a repeat
    // arrives, must not count either.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+o")});
    QTest::qWait(1200);
    xdotool({QStringLiteral("keydown"), QStringLiteral("o")});
    QTest::qWait(200);
    xdotool({QStringLiteral("keyup"), QStringLiteral("o"), QStringLiteral("keyup"),
             QStringLiteral("ctrl")});
    QCOMPARE(activationsAfter(spy), 1);
    // The next press after the release counts again.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QCOMPARE(activationsAfter(spy), 2);
}

void TestX11Hotkey::combinationHeldByAnotherClient()
{
    OtherClient other;
    QVERIFY(other.grab(XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));

    X11GlobalHotkey hotkey(1);
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);
    // Held elsewhere from the start: not active, and said so.
    const Shortcut taken = ParseShortcut(QStringLiteral("Ctrl+Alt+K"));
    QCOMPARE(hotkey.registerShortcut(taken), GlobalHotkey::Status::Taken);
    QCOMPARE(hotkey.status(), GlobalHotkey::Status::Taken);
    QCOMPARE(hotkey.shortcut(), taken);

    // A failed change keeps the hotkey that works.
    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Ctrl+O"))),
             GlobalHotkey::Status::Active);
    QCOMPARE(hotkey.registerShortcut(taken), GlobalHotkey::Status::Taken);
    QCOMPARE(hotkey.registerShortcut(Shortcut()), GlobalHotkey::Status::NoKey);
    QCOMPARE(hotkey.status(), GlobalHotkey::Status::Active);
    QCOMPARE(ShortcutText(hotkey.shortcut()), QStringLiteral("Ctrl+O"));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QCOMPARE(activationsAfter(spy), 1);
    // Only part of the variants of the refused combination may have been granted; none stays.
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("ctrl+alt+k"),
             QStringLiteral("Num_Lock")});
    QCOMPARE(activationsAfter(spy), 1);
}

void TestX11Hotkey::unregisteredKeyIsIgnored()
{
    X11GlobalHotkey hotkey(1);
    QSignalSpy spy(&hotkey, &GlobalHotkey::activated);
    QCOMPARE(hotkey.registerShortcut(ParseShortcut(QStringLiteral("Ctrl+O"))),
             GlobalHotkey::Status::Active);
    hotkey.unregisterShortcut();
    QCOMPARE(hotkey.status(), GlobalHotkey::Status::None);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QCOMPARE(activationsAfter(spy), 0);

    // The grab is gone from the server too: another client can have it now.
    OtherClient other;
    QVERIFY(other.grab(XK_o, XCB_MOD_MASK_CONTROL));
}

void TestX11Hotkey::keyEventsGiveVirtualKeys()
{
    KeyRecorder recorder;
    recorder.setWindowTitle(QStringLiteral("recorder"));
    recorder.resize(200, 100);
    recorder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&recorder));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
             QString::number(recorder.winId())});
    QTRY_VERIFY(recorder.hasFocus() || QApplication::focusWindow() == recorder.windowHandle());

    // Shift does not change the key; the keypad gives keypad codes with Num Lock on.
    xdotool({QStringLiteral("key"), QStringLiteral("shift+1"), QStringLiteral("ctrl+o"),
             QStringLiteral("F5"), QStringLiteral("shift+bracketleft"), QStringLiteral("Num_Lock"),
             QStringLiteral("KP_5"), QStringLiteral("Num_Lock")});
    QTRY_COMPARE(recorder.keys, (QList<int>{'1', 'O', 0x74, 219, 101}));
}

QTEST_MAIN(TestX11Hotkey)
#include "tst_x11hotkey.moc"
