// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as parsed, the language codes it takes, and the Options menu's "Start with
// the session" item with the autostart entry it writes and removes.
#include "app/Application.h"
#include "app/desktop/Autostart.h"
#include "app/desktop/CommandLine.h"
#include "app/desktop/CommandLineTranslation.h"
#include "app/desktop/DesktopSession.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;
Q_DECLARE_METATYPE(CommandLine::Action)

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void parsesCommandLine_data();
    void parsesCommandLine();
    void languageCodes();
    void autostartItemWritesAndRemovesTheEntry();
    void autostartEntryQuotesAnUnusualPath();
};

void TestDesktop::parsesCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("detail");

    QTest::newRow("nothing") << QStringList{} << Action::Window << QString();
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << QString();
    QTest::newRow("version") << QStringList{"-v"} << Action::Version << QString();
    QTest::newRow("toggle") << QStringList{"--toggle"} << Action::Toggle << QString();
    QTest::newRow("translate words")
        << QStringList{"--translate", "--from", "en", "--to", "es", "Good", "morning"}
        << Action::Translate << QStringLiteral("en es Good|morning");
    QTest::newRow("translate stdin")
        << QStringList{"--translate"} << Action::Translate << QStringLiteral("  ");
    QTest::newRow("options after the text") << QStringList{"--translate", "Hello", "--to", "fr"}
                                            << Action::Translate << QStringLiteral(" fr Hello");
    QTest::newRow("service guard")
        << QStringList{"--run-service", "--port", "2855", "--idle-seconds", "9"}
        << Action::RunService << QStringLiteral("2855 9");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << Action::Error
                                    << QStringLiteral("Unknown option 'frobnicate'.");
    QTest::newRow("text without translate")
        << QStringList{"Hello"} << Action::Error
        << QStringLiteral("unexpected argument 'Hello' (a text to translate goes after "
                          "--translate)");
    QTest::newRow("from without translate")
        << QStringList{"--from", "en"} << Action::Error
        << QStringLiteral("--from and --to go with --translate");
    QTest::newRow("missing value") << QStringList{"--translate", "--to"} << Action::Error
                                   << QStringLiteral("Missing value after '--to'.");
    QTest::newRow("guard without port") << QStringList{"--run-service"} << Action::Error
                                        << QStringLiteral("--run-service needs --port and a "
                                                          "valid --idle-seconds");
}

void TestDesktop::parsesCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, detail);
    arguments.prepend(QStringLiteral("lexorant"));
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.action, action);
    if (action == Action::Error)
        QCOMPARE(line.error, detail);
    else if (action == Action::Translate)
        QCOMPARE(line.from + ' ' + line.to + ' ' + line.texts.join('|'), detail);
    else if (action == Action::RunService)
        QCOMPARE(QStringLiteral("%1 %2").arg(line.servicePort).arg(line.idleSeconds), detail);
}

void TestDesktop::languageCodes()
{
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("en")), 1);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("ES")), 3);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("zh-cn")), 4);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("yi")), 52);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("xx")), 0);
    QCOMPARE(LanguageIndexOfCode(QString()), 0);
    QVERIFY(!CommandLineHelp().contains(QStringLiteral("run-service")));
}

void TestDesktop::autostartItemWritesAndRemovesTheEntry()
{
    TFrmMain window;
    auto *desktop = new DesktopSession(&window, nullptr);
    QAction *item = desktop->autostartAction();
    QVERIFY(window.N3->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("Start with the session"));
    QVERIFY(!item->isChecked());

    item->trigger();
    QVERIFY(item->isChecked());
    QFile entry(AutostartEntryPath());
    QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY(text.contains(
        QStringLiteral("\nExec=%1 --tray\n").arg(QCoreApplication::applicationFilePath())));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry.fileName()});
    QVERIFY(validate.waitForFinished());
    QCOMPARE(validate.readAll(), QByteArray());
    QCOMPARE(validate.exitCode(), 0);

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!QFile::exists(AutostartEntryPath()));
}

void TestDesktop::autostartEntryQuotesAnUnusualPath()
{
    const QString text =
        QString::fromUtf8(AutostartEntry(QStringLiteral("/opt/My Apps/100%/lexorant")));
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/My Apps/100%%/lexorant\" --tray\n")),
             qPrintable(text));
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Application app(argc, argv);
    Settings() = ReadStartupSettings(UserLocaleId());
    TestDesktop test;
    const int code = QTest::qExec(&test, argc, argv);
    CloseSettings();
    return code;
}

#include "tst_desktop.moc"
