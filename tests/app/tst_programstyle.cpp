// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's first frame reads its pictures without loading an image plugin, and the style's
// standard icons, made when first drawn, are the desktop style's own.
#include "app/Application.h"
#include "app/ProgramStyle.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramStyle : public QObject
{
    Q_OBJECT
private slots:
    // First: what the process has loaded is looked at.
    void firstFrameLoadsNoImagePlugin();
    void standardIconsAreTheBaseStylesOwn_data();
    void standardIconsAreTheBaseStylesOwn();
};

void TestProgramStyle::standardIconsAreTheBaseStylesOwn_data()
{
    QTest::addColumn<int>("icon");
    QTest::newRow("menu bar overflow") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("critical") << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("volume") << int(QStyle::SP_MediaVolume);
}

void TestProgramStyle::standardIconsAreTheBaseStylesOwn()
{
    QFETCH(int, icon);
    const auto which = QStyle::StandardPixmap(icon);
    auto *style = qobject_cast<ProgramStyle *>(QApplication::style());
    QVERIFY(style);
    const QIcon deferred = style->standardIcon(which);
    const QIcon own = style->baseStyle()->standardIcon(which);
    QVERIFY(!own.isNull());
    QCOMPARE(deferred.isNull(), false);
    QCOMPARE(deferred.availableSizes(), own.availableSizes());
    for (int side : {16, 32})
        QCOMPARE(deferred.pixmap(side).toImage(), own.pixmap(side).toImage());
    // A copy made before the first draw draws the same.
    const QIcon copy = QIcon(style->standardIcon(which));
    QCOMPARE(copy.pixmap(16).toImage(), own.pixmap(16).toImage());
}

void TestProgramStyle::firstFrameLoadsNoImagePlugin()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QVERIFY(OpenSettings());
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    {
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Drawn again whole, and the parts made after the first frame are there too.
        QVERIFY(!window.grab().isNull());
        QTRY_VERIFY(window.TrayIcon1);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
    }
    CloseSettings();
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestProgramStyle test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_programstyle.moc"
