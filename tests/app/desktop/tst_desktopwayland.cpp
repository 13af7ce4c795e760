// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a Wayland session (Qt's wayland platform, a headless weston): it shows and takes
// clicks, and the Set Hotkey dialog says which command to bind to a key in the desktop's settings.
#include "app/Application.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/TFrmKey.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestDesktopWayland : public QObject
{
    Q_OBJECT
private slots:
    void windowWorksAndHotkeyDialogNamesTheToggleCommand();
};

void TestDesktopWayland::windowWorksAndHotkeyDialogNamesTheToggleCommand()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    Settings() = ReadStartupSettings(UserLocaleId());
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A headless compositor has no keyboard, so typing is not tried; a click swaps the languages.
    window.LangComboBox1->setCurrentIndex(0);
    window.LangComboBox2->setCurrentIndex(2);
    QTest::mouseClick(window.ExchangeBtn, Qt::LeftButton);
    QCOMPARE(window.LangComboBox1->currentIndex(), 2);
    QCOMPARE(window.LangComboBox2->currentIndex(), 0);

    TFrmKey dialog(window.hotkeyTray()->hotkey(), &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *hint = dialog.findChild<QLabel *>(QStringLiteral("StatusLabel"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY2(hint->text().contains(QStringLiteral("lexorant --toggle")), qPrintable(hint->text()));
    QVERIFY2(hint->text().contains(QStringLiteral("Wayland")), qPrintable(hint->text()));
    dialog.reject();
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Application app(argc, argv);
    TestDesktopWayland test;
    const int code = QTest::qExec(&test, argc, argv);
    CloseSettings();
    return code;
}

#include "tst_desktopwayland.moc"
