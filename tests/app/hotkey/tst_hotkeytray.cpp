// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Hiding into the tray and back under a real X server, with a window manager (openbox) and a
// tray host (trayer); keys and clicks are real XTEST events sent by xdotool.
#include "app/Application.h"
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyEdit.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/TFrmKey.h"
#include "app/hotkey/TrayIcon.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmLogo.h"

#include "tests/support/HideCounter.h"
#include "tests/support/XSession.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace {

void pressHotkey()
{
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
}

} // namespace

class TestHotkeyTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hotkeyHidesAndRestores();
    void windowStateComesBack_data();
    void windowStateComesBack();
    void openDialogBlocksHotkey_data();
    void openDialogBlocksHotkey();
    void holdingTheKeyDoesNotFlicker();
    void trayClickRestores();
    void combinationHeldElsewhereIsReported();

private:
    void captureHeldCombination();
    void startHelper(QProcess &process, const QString &program, const QStringList &arguments);

    QProcess m_windowManager;
    QProcess m_trayHost;
    QMainWindow *m_window = nullptr;
    HotkeyTray *m_tray = nullptr;
    bool m_reported = false;
};

void TestHotkeyTray::startHelper(QProcess &process, const QString &program,
                                 const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(program));
}

void TestHotkeyTray::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    startHelper(m_windowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    startHelper(m_trayHost, QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                 QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                 QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                 QStringLiteral("32")});
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    // The window manager is up once it has announced itself on the root window.
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerReady(), 10000);
    WriteSettingString(QStringLiteral("Hotkey"), QStringLiteral("Ctrl+O"));
    // The program always runs in an interface language; the dialog's texts come from it.
    Settings().UiLang = 1;
}

void TestHotkeyTray::init()
{
    m_window = new QMainWindow;
    m_window->setWindowTitle(QStringLiteral("Lexorant"));
    m_window->setCentralWidget(new QLabel(QStringLiteral("main window")));
    m_window->resize(600, 400);
    m_tray = new HotkeyTray(m_window);
    connect(m_tray, &HotkeyTray::hotkeyPressed, m_tray, &HotkeyTray::WMHotKey);
    connect(m_tray, &HotkeyTray::trayIconClicked, m_tray, &HotkeyTray::Restore);
    m_tray->registerHotkey(QStringLiteral("Ctrl+O"));
    QCOMPARE(m_tray->hotkey()->status(), GlobalHotkey::Status::Active);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestHotkeyTray::cleanup()
{
    delete FrmKey;
    delete FrmLogo;
    delete m_window;
    m_window = nullptr;
}

void TestHotkeyTray::cleanupTestCase()
{
    for (QProcess *process : {&m_trayHost, &m_windowManager}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
    }
}

void TestHotkeyTray::hotkeyHidesAndRestores()
{
    QVERIFY(!m_tray->trayIcon()->isVisible());
    pressHotkey();
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_tray->trayIcon()->isVisible());
    QTest::qWait(600); // at a person's pace: Qt settles the focus it lost

    pressHotkey();
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(!m_tray->trayIcon()->isVisible());
    QTRY_VERIFY(m_window->isActiveWindow());
}

void TestHotkeyTray::windowStateComesBack_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("hides"); // the first press hides the window
    QTest::addColumn<int>("restored");
    QTest::newRow("maximized") << int(Qt::WindowMaximized) << true << int(Qt::WindowMaximized);
    // A minimised window is out of sight already: the hotkey brings it back, shown normally.
    QTest::newRow("minimized") << int(Qt::WindowMinimized) << false << int(Qt::WindowNoState);
    QTest::newRow("normal") << int(Qt::WindowNoState) << true << int(Qt::WindowNoState);
}

void TestHotkeyTray::windowStateComesBack()
{
    QFETCH(int, state);
    QFETCH(bool, hides);
    QFETCH(int, restored);
    const QRect normal = m_window->geometry();
    m_window->setWindowState(Qt::WindowStates(state));
    QTRY_COMPARE(int(m_window->windowState()), state);
    if (state == Qt::WindowMaximized)
        QTRY_VERIFY(m_window->width() > normal.width());

    if (hides) {
        pressHotkey();
        QTRY_VERIFY(!m_window->isVisible());
        QTest::qWait(600); // at a person's pace: Qt settles the focus it lost
    }
    pressHotkey();
    QTRY_VERIFY(m_window->isVisible());
    QTRY_COMPARE(int(m_window->windowState()), restored);
    if (restored == Qt::WindowMaximized)
        QTRY_VERIFY(m_window->width() > normal.width());
    // On the screen, in front and with the keyboard focus, from any state.
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(!m_tray->trayIcon()->isVisible());
}

void TestHotkeyTray::openDialogBlocksHotkey_data()
{
    QTest::addColumn<bool>("aboutBox");
    QTest::addColumn<bool>("hiddenFirst");
    QTest::newRow("About box") << true << false;
    QTest::newRow("Set Hotkey dialog") << false << false;
    QTest::newRow("About box opened while hidden") << true << true;
    QTest::newRow("Set Hotkey dialog opened while hidden") << false << true;
}

void TestHotkeyTray::openDialogBlocksHotkey()
{
    QFETCH(bool, aboutBox);
    QFETCH(bool, hiddenFirst);
    if (hiddenFirst) {
        pressHotkey();
        QTRY_VERIFY(!m_window->isVisible());
    }
    bool shown = false;
    bool stillAsBefore = false;
    QTimer::singleShot(0, this, [&] {
        QDialog *dialog = aboutBox ? static_cast<QDialog *>(FrmLogo) : FrmKey;
        shown = dialog && dialog->isVisible();
        pressHotkey();
        QTest::qWait(500);
        stillAsBefore = m_window->isVisible() == !hiddenFirst;
        dialog->reject();
    });
    if (aboutBox)
        TFrmLogo::Open(m_window);
    else
        TFrmKey::Open(m_tray->hotkey(), m_window);
    QVERIFY(shown);
    QVERIFY(stillAsBefore);
    QTRY_VERIFY(!FrmLogo && !FrmKey);

    // Closed again, the hotkey works, and closing the dialog did not end the program.
    pressHotkey();
    QTRY_COMPARE(m_window->isVisible(), hiddenFirst);
}

void TestHotkeyTray::holdingTheKeyDoesNotFlicker()
{
    HideCounter counter;
    m_window->installEventFilter(&counter);
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+o")});
    QTest::qWait(1500); // well past the server's auto-repeat delay
    xdotool({QStringLiteral("keyup"), QStringLiteral("o"), QStringLiteral("keyup"),
             QStringLiteral("ctrl")});
    QTest::qWait(300);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(counter.hides, 1);
    m_window->removeEventFilter(&counter);
}

void TestHotkeyTray::trayClickRestores()
{
    QSignalSpy clicked(m_tray, &HotkeyTray::trayIconClicked);
    pressHotkey();
    QTRY_VERIFY(!m_window->isVisible());
    // The icon is docked in the tray host once it has a place away from the screen's corner.
    QRect icon;
    QTRY_VERIFY((icon = m_tray->trayIcon()->geometry()).isValid() && icon.topLeft() != QPoint());
    const QPoint centre = icon.center();
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!m_tray->trayIcon()->isVisible());
}

// Another program grabbed Ctrl+Alt+K without lock keys; with Num Lock on the dialog still sees
// the keys, and OK reports that the combination cannot be had.
void TestHotkeyTray::combinationHeldElsewhereIsReported()
{
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, XK_k);
    QVERIFY(codes);
    xcb_generic_error_t *error = xcb_request_check(
        other, xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    QVERIFY(!error);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    QTimer::singleShot(0, this, [this] {
        captureHeldCombination();
        if (FrmKey)
            FrmKey->reject();
    });
    TFrmKey::Open(m_tray->hotkey(), m_window);
    xcb_disconnect(other);
    QVERIFY(m_reported);
    QCOMPARE(ReadSettingString(QStringLiteral("Hotkey")), QStringLiteral("Ctrl+O"));
    // The hotkey held before still works.
    pressHotkey();
    QTRY_VERIFY(!m_window->isVisible());
}

// Runs inside the open Set Hotkey dialog.
void TestHotkeyTray::captureHeldCombination()
{
    QTRY_VERIFY(FrmKey && FrmKey->isActiveWindow());
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("ctrl+alt+k"),
             QStringLiteral("Num_Lock")});
    QTRY_COMPARE(FrmKey->KeyLabel->text(), QStringLiteral("Ctrl+Alt+K"));
    const QPoint ok = FrmKey->OkBtn->mapToGlobal(FrmKey->OkBtn->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    auto *status = FrmKey->findChild<QLabel *>(QStringLiteral("StatusLabel"));
    QTRY_VERIFY(status->isVisible());
    QVERIFY(FrmKey->isVisible());
    QVERIFY2(status->text().contains(QStringLiteral("Ctrl+Alt+K")), qPrintable(status->text()));
    m_reported = true;
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Application app(argc, argv);
    if (!OpenSettings())
        return 1;
    TestHotkeyTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeytray.moc"
