// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with its hotkey, tray icon and popup under a real X server with a window
// manager (openbox) and a tray host (trayer); keys and clicks are real events sent by xdotool.
#include "app/Application.h"
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/TFrmKey.h"
#include "app/hotkey/TrayIcon.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"

#include "tests/support/XSession.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <QtTest>
#include <tuple>

namespace {

void clickAt(QPoint point, int button)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("click"), QString::number(button)});
}

} // namespace

class TestMainWindowTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void popupRestoreWindow();
    void setHotkeyFromPopupWhileHidden();
    void exitFromPopupWritesSettings();

private:
    void hideWithHotkey();
    void openPopup();
    void choose(QAction *item);
    void changeHotkeyInDialog();

    QProcess m_windowManager;
    QProcess m_trayHost;
    TFrmMain *m_window = nullptr;
};

void TestMainWindowTray::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (auto [process, program, arguments] :
         {std::tuple{&m_windowManager, QStringLiteral("openbox"),
                     QStringList{QStringLiteral("--sm-disable")}},
          std::tuple{&m_trayHost, QStringLiteral("trayer"),
                     QStringList{QStringLiteral("--edge"), QStringLiteral("bottom"),
                                 QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                 QStringLiteral("--width"), QStringLiteral("120")}}}) {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        QVERIFY2(process->waitForStarted(), qPrintable(program));
    }
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    // The window manager is up once it has announced itself on the root window.
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerReady(), 10000);
}

void TestMainWindowTray::init()
{
    Settings().Hotkey = QStringLiteral("Ctrl+O");
    WriteSettingString(QStringLiteral("Hotkey"), Settings().Hotkey);
    m_window = new TFrmMain;
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The hotkey and the tray icon come by themselves once the first frame is out.
    QTRY_VERIFY(m_window->TrayIcon1);
    QCOMPARE(m_window->hotkeyTray()->hotkey()->status(), GlobalHotkey::Status::Active);
}

void TestMainWindowTray::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestMainWindowTray::cleanupTestCase()
{
    for (QProcess *process : {&m_trayHost, &m_windowManager}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
    }
}

void TestMainWindowTray::hideWithHotkey()
{
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_window->TrayIcon1->isVisible());
    QCOMPARE(m_window->TrayIcon1->objectName(), QStringLiteral("TrayIcon1"));
    QCOMPARE(m_window->TrayIcon1->toolTip(), QStringLiteral("Lexorant"));
}

// A right click on the docked icon opens the popup. On a busy machine the popup can take the
// click's own button release, arriving late, for a click outside it and close again at once; a
// person then clicks again, and so does this, up to three times.
void TestMainWindowTray::openPopup()
{
    QRect icon;
    QTRY_VERIFY((icon = m_window->TrayIcon1->geometry()).isValid() && icon.topLeft() != QPoint());
    QMenu *menu = m_window->PopupMenu1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        clickAt(icon.center(), 3);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::qWait(300);
        if (menu->isVisible())
            return;
    }
    QFAIL("the popup closed again each time it opened");
}

// The pointer goes to the item and clicks once the menu shows the item active.
void TestMainWindowTray::choose(QAction *item)
{
    QMenu *menu = m_window->PopupMenu1;
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTRY_COMPARE(menu->activeAction(), item);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void TestMainWindowTray::popupRestoreWindow()
{
    hideWithHotkey();
    openPopup();
    choose(m_window->P5);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(!m_window->TrayIcon1->isVisible());
}

// Set Hotkey from the popup while the window is hidden: the dialog opens on its own, the old
// hotkey does nothing while it is open, and the new one works once it is closed.
void TestMainWindowTray::setHotkeyFromPopupWhileHidden()
{
    hideWithHotkey();
    openPopup();
    // Runs inside the dialog's own event loop once it is up.
    QTimer poll;
    bool opened = false;
    connect(&poll, &QTimer::timeout, this, [this, &poll, &opened] {
        if (!FrmKey || !FrmKey->isVisible())
            return;
        poll.stop();
        opened = true;
        changeHotkeyInDialog();
        if (FrmKey)
            FrmKey->reject();
    });
    poll.start(100);
    choose(m_window->P3);
    QTRY_VERIFY_WITH_TIMEOUT(opened && !FrmKey, 15000);
    QCOMPARE(ReadSettingString(QStringLiteral("Hotkey")), QStringLiteral("Ctrl+Alt+J"));
    QVERIFY(!m_window->isVisible());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
    QTRY_VERIFY(m_window->isVisible());
}

void TestMainWindowTray::changeHotkeyInDialog()
{
    QTRY_VERIFY(FrmKey && FrmKey->isActiveWindow());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QTest::qWait(400);
    QVERIFY(!m_window->isVisible());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j"), QStringLiteral("Return")});
    // Closed; it is deleted once its own event loop has ended.
    QTRY_VERIFY(!FrmKey || !FrmKey->isVisible());
}

// Exit while the window is hidden still runs the close handler, which stores the languages.
void TestMainWindowTray::exitFromPopupWritesSettings()
{
    QSignalSpy closed(m_window, &TFrmMain::closed);
    m_window->LangComboBox1->setCurrentIndex(0);
    m_window->LangComboBox2->setCurrentIndex(1);
    Settings().UiLang = 7;
    hideWithHotkey();
    openPopup();
    choose(m_window->P6);
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(ReadSettingInteger(QStringLiteral("FromLang")), 1);
    QCOMPARE(ReadSettingInteger(QStringLiteral("ToLang")), 2);
    QCOMPARE(ReadSettingInteger(QStringLiteral("UiLang")), 7);
    Settings().UiLang = 1;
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
    TestMainWindowTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowtray.moc"
