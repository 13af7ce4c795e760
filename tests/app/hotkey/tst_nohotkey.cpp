// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Where no global hotkey can work (no X11 connection; here the offscreen platform), the main
// window uses its real hotkey backend, which says so, and the window is never hidden: nothing
// could bring it back but the tray.
#include "app/Application.h"
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/TrayIcon.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"

#include "tests/support/HideCounter.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestNoHotkey : public QObject
{
    Q_OBJECT
private slots:
    void windowNeverHides();
};

void TestNoHotkey::windowNeverHides()
{
    QVERIFY(QGuiApplication::platformName() != QLatin1String("xcb"));
    TFrmMain window;
    HideCounter counter;
    window.installEventFilter(&counter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GlobalHotkey *hotkey = window.hotkeyTray()->hotkey();
    QVERIFY(!hotkey->isSupported());
    QCOMPARE(hotkey->status(), GlobalHotkey::Status::Unsupported);
    QCOMPARE(HotkeyProblemText(hotkey->status(), QStringLiteral("Ctrl+O"), 1),
             QStringLiteral("Ctrl+O is not active: global hotkeys need an X11 session."));

    // Another combination, as Set Hotkey chooses one: still none, and the window stays.
    window.hotkeyTray()->registerHotkey(QStringLiteral("Ctrl+Alt+J"));
    QCOMPARE(hotkey->status(), GlobalHotkey::Status::Unsupported);
    QTest::keyClick(window.Memo1, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    QTest::qWait(200);
    QVERIFY(window.isVisible());
    QVERIFY(!window.TrayIcon1->isVisible());
    QCOMPARE(counter.hides, 0);
    window.removeEventFilter(&counter);
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Settings() = ReadStartupSettings(1033);
    if (!Settings().StoreOpen)
        return 1;
    TestNoHotkey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nohotkey.moc"
