// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as parsed, the language codes it takes, and the Options menu's "Start with
// the session" item with the autostart entry it writes and removes.
#include "app/Application.h"
#include "app/desktop/Autostart.h"
#include "app/desktop/CommandLine.h"
#include "app/desktop/CommandLineTranslation.h"
#include "app/desktop/DesktopSession.h"
#include "app/desktop/Instance.h"
#include "app/desktop/ServiceLauncher.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;
// Lets the enum be a column of the test tables below. The macro has to stand at global scope,
// ahead of those uses.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs a slot once for each row of the slot with the same name plus "_data", and a slot
    // without one just once.
    void parsesCommandLine_data();
    void parsesCommandLine();
    void languageCodes();
    void serviceSettingsOfTheRun_data();
    void serviceSettingsOfTheRun();
    void onlyOneCopyClaimsTheLocalSocket();
    void autostartItemWritesAndRemovesTheEntry();
    void autostartEntryQuotesAnUnusualPath();
    void optionsItemsShareOneSetOfAccessKeys_data();
    void optionsItemsShareOneSetOfAccessKeys();
    void statusLineFollowsTheServiceStart_data();
    void statusLineFollowsTheServiceStart();
};

// What detail holds depends on the action: the message for Error, "from to texts" with the texts
// joined by '|' for Translate, "port idle-seconds" for RunService. For the other actions it is
// empty and not compared.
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
    // The two spaces are the separators of the joined form, with source, target and texts all
    // empty.
    QTest::newRow("translate stdin")
        << QStringList{"--translate"} << Action::Translate << QStringLiteral("  ");
    // Options are still recognised after the first word of the text, so "--to" does not become
    // part of it. The leading space in the detail is the empty source.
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
    // The parser expects the program's name first, as main() passes it from argv.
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
    // Codes match in either case. 52 is the last language, and an unknown or empty code gives 0,
    // which means no language.
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("ES")), 3);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("zh-cn")), 4);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("yi")), 52);
    QCOMPARE(LanguageIndexOfCode(QStringLiteral("xx")), 0);
    QCOMPARE(LanguageIndexOfCode(QString()), 0);
    // The guard option is for the program's own use, when it starts the service, so the help must
    // not list it.
    QVERIFY(!CommandLineHelp().contains(QStringLiteral("run-service")));
}

// An empty endpoint in the expected column stands for the built-in local one. The last row shows
// that a timeout of 0 falls back to 30 seconds.
void TestDesktop::serviceSettingsOfTheRun_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("deadline");
    // The two addresses only have to differ, so that the result shows which of them won.
    const QString fromSetting = QStringLiteral("http://127.0.0.1:9");
    const QString fromOption = QStringLiteral("http://127.0.0.1:7");
    QTest::newRow("nothing given") << QString() << QString() << 30 << QString() << 30;
    QTest::newRow("settings") << QString() << fromSetting << 90 << fromSetting << 90;
    QTest::newRow("--endpoint over the setting")
        << fromOption << fromSetting << 5 << fromOption << 5;
    QTest::newRow("no timeout set") << QString() << QString() << 0 << QString() << 30;
}

// The window and --translate alike send where --endpoint or the settings say, within the
// RequestTimeout setting's deadline.
void TestDesktop::serviceSettingsOfTheRun()
{
    QFETCH(QString, option);
    QFETCH(QString, setting);
    QFETCH(int, timeout);
    QFETCH(QString, endpoint);
    QFETCH(int, deadline);
    // Settings() is shared by the whole process. It is put back before the first comparison,
    // because a failing QCOMPARE leaves the function at once and would carry the changed values
    // into later tests.
    const ProgramSettings kept = Settings();
    Settings().Endpoint = setting;
    Settings().RequestTimeout = timeout;
    CommandLine line;
    line.endpoint = option;
    UseServiceSettings(line);
    Settings() = kept;
    QCOMPARE(TranslationEndpoint(), endpoint.isEmpty() ? BuiltInLocalEndpoint() : endpoint);
    QCOMPARE(CurrentRequestLimits().deadlineSeconds, deadline);
    // The endpoint and the deadline are kept outside Settings(), so they need a reset of their
    // own.
    SetTranslationEndpoint(QString());
    SetRequestDeadlineSeconds(0);
}

// Without a session bus the first copy listens on the local socket; a later one, also one started
// at the same moment, finds it there and hands over instead of taking the socket from it.
void TestDesktop::onlyOneCopyClaimsTheLocalSocket()
{
    QTemporaryDir runtime;
    // Both variables are remembered because the tests that follow run in this same process.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray keptRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A fresh runtime directory keeps the test away from the socket of a copy that the user has
    // running.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        // The block ends the lives of both servers before the next one claims, so the last check
        // sees the socket given up by a destructor.
        InstanceServer first;
        QCOMPARE(first.claim(), InstanceServer::Claim::Claimed);
        QCOMPARE(first.channel(), QStringLiteral("local socket"));
        InstanceServer second;
        QCOMPARE(second.claim(), InstanceServer::Claim::Taken);
        // A copy that did not get the claim has no channel to name.
        QCOMPARE(second.channel(), QString());
    }
    // The socket goes with the copy that held it.
    InstanceServer next;
    QCOMPARE(next.claim(), InstanceServer::Claim::Claimed);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    qputenv("XDG_RUNTIME_DIR", keptRuntime);
}

void TestDesktop::autostartItemWritesAndRemovesTheEntry()
{
    TFrmMain window;
    auto *desktop = new DesktopSession(&window, nullptr);
    QAction *item = desktop->autostartAction();
    QVERIFY(window.N3->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("Start with the session"));
    // main() points the configuration at a new temporary directory, so no entry exists at the
    // start.
    QVERIFY(!item->isChecked());

    item->trigger();
    QVERIFY(item->isChecked());
    QFile entry(AutostartEntryPath());
    QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole Exec line, so further arguments after
    // --tray would fail it.
    QVERIFY(text.contains(
        QStringLiteral("\nExec=%1 --tray\n").arg(QCoreApplication::applicationFilePath())));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry.fileName()});
    // This also fails when desktop-file-validate is not installed, since a process that never
    // started cannot finish.
    QVERIFY(validate.waitForFinished());
    // The tool must print nothing as well as exit with 0, so that mere warnings count too.
    QCOMPARE(validate.readAll(), QByteArray());
    QCOMPARE(validate.exitCode(), 0);
    // The item shows the entry as it is when the menu opens, also one removed by hand.
    entry.close();
    QVERIFY(QFile::remove(AutostartEntryPath()));
    // The signal is sent by hand, as no menu is opened on screen; the item reads the state of the
    // entry again in response.
    emit window.N3->aboutToShow();
    QVERIFY(!item->isChecked());
    // The entry is written behind the item's back this time, to check the update in the other
    // direction.
    SetAutostart(true);
    emit window.N3->aboutToShow();
    QVERIFY(item->isChecked());

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!QFile::exists(AutostartEntryPath()));
}

void TestDesktop::autostartEntryQuotesAnUnusualPath()
{
    // The path has a space, which calls for quotes, and a '%', which starts a field code in an
    // Exec line and is written twice to stand for itself: "100%" becomes "100%%".
    const QString text =
        QString::fromUtf8(AutostartEntry(QStringLiteral("/opt/My Apps/100%/lexorant")));
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/My Apps/100%%/lexorant\" --tray\n")),
             qPrintable(text));
}

// The numbers are interface languages as the program counts them, the same ones that select the
// blocks of texts.
void TestDesktop::optionsItemsShareOneSetOfAccessKeys_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("English") << 1;
    QTest::newRow("German") << 7;
    QTest::newRow("Russian") << 8;
    QTest::newRow("Japanese") << 10;
}

// Every item of Options, those the window's other parts add included, has an access key of its
// own in the interface language.
void TestDesktop::optionsItemsShareOneSetOfAccessKeys()
{
    QFETCH(int, k);
    TFrmMain window;
    // The session adds its items to the menu, so it has to exist before the language is applied
    // and the items are gone through.
    new DesktopSession(&window, nullptr);
    window.ApplyUiLanguage(k);
    QSet<QString> keys;
    int items = 0;
    for (QAction *item : window.N3->actions()) {
        if (item->isSeparator())
            continue;
        ++items;
        const QString text = item->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // An '&' at the very end of a text marks no letter, so it counts as having no access key.
        QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
        // Keys work in either case, so "&Start" and "&settings" would clash; lower case makes the
        // set see that.
        const QString key = text.mid(at + 1, 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys.insert(key);
    }
    // The fixed count catches an item that went missing, which the loop alone would not notice. It
    // has to change when an item is added.
    QCOMPARE(items, 5);
}

// "%1" stands for the source directory, and "failing" is a mark that makes the test write a script
// of its own. The final status is what the line shows after the start has ended, empty on success.
void TestDesktop::statusLineFollowsTheServiceStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("finalStatus");
    QTest::newRow("the service") << QStringLiteral("%1/service/server.py") << true << QString();
    QTest::newRow("a pair package missing")
        << QStringLiteral("failing") << false
        << QStringLiteral("The translation service could not start: apertium-eng-spa is not "
                          "installed");
    QTest::newRow("no service program")
        << QStringLiteral("/nonexistent/server.py") << false
        << QStringLiteral("The translation service could not start: its program "
                          "/nonexistent/server.py is missing");
}

// The window starts the service in the background: the status line says so while the window goes
// on working, and then clears, or tells why the service could not start.
void TestDesktop::statusLineFollowsTheServiceStart()
{
    QFETCH(QString, program);
    QFETCH(bool, ok);
    QFETCH(QString, finalStatus);
    QTemporaryDir runtime;
    if (program == QLatin1String("failing")) {
        program = runtime.filePath(QStringLiteral("failing.py"));
        // The file object goes out of scope at the end of this block, which writes out and closes
        // the script before anything runs it.
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The text the script sends to standard error is the reason that the expected status line
        // repeats.
        script.write("import sys\nprint('apertium-eng-spa is not installed', file=sys.stderr)\n"
                     "sys.exit(1)\n");
    }
    // Only the first row has a place for the directory; the other paths come through unchanged.
    program = program.arg(qEnvironmentVariable("LEXORANT_SOURCE_DIR"));
    // Listening without naming a port makes the system pick a free one. The probe is closed again
    // so that the service can take that port.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // The variables have to be set before the session starts the service, as they choose its port,
    // its program and how long it may stay idle.
    qputenv("LEXORANT_SERVICE_ON_DEMAND", "1");
    qputenv("LEXORANT_SERVICE_PORT", QByteArray::number(port));
    qputenv("LEXORANT_SERVICE_IDLE_SECONDS", "1");
    qputenv("LEXORANT_SERVICE_PROGRAM", program.toUtf8());
    SetTranslationEndpoint(BuiltInLocalEndpoint());

    TFrmMain window;
    auto *desktop = new DesktopSession(&window, nullptr);
    // The spy is connected before the start, so that a quick failure cannot be reported unseen.
    QSignalSpy ready(desktop, &DesktopSession::serviceReady);
    desktop->startServiceIfNeeded();
    if (ok) {
        // The window shows the start while it runs: its event loop goes on meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(window.statusLine()->text(),
                                  QStringLiteral("Starting the translation service..."), 10000);
        // A press now waits for the service instead of failing to reach it.
        window.LangComboBox1->setCurrentIndex(0);
        // The boxes count from 0 and the language numbers from 1: entries 0 and 2 are languages 1
        // and 3, English and Spanish.
        window.LangComboBox2->setCurrentIndex(2);
        window.Memo1->setPlainText(QStringLiteral("Good morning"));
        window.TransBtnClick();
        // No signal yet proves that the press came while the service was still starting, which is
        // the case meant here.
        QCOMPARE(ready.count(), 0);
    }
    // The signal is awaited for failure as well as success; its first argument tells which of them
    // it was.
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
    QCOMPARE(ready.first().first().toBool(), ok);
    QCOMPARE(window.statusLine()->text(), finalStatus);
    // The press made during the start is not repeated, so this text can only come from the request
    // that waited.
    if (ok)
        QTRY_COMPARE_WITH_TIMEOUT(window.Memo2->toPlainText(), QStringLiteral("Buenos días"),
                                  10000);
    // After a failed start nothing may be listening on the port.
    QCOMPARE(PortAnswers(port), ok);
    if (ok) {
        // The same service must also answer the call that takes language codes, without the
        // window's help.
        const JobResult result = TranslateText(QStringLiteral("Good morning"), QStringLiteral("en"),
                                               QStringLiteral("es"));
        QCOMPARE(result.text, QStringLiteral("Buenos días"));
    }
    // Later code in this process must not start a service on demand or go on using this endpoint.
    qunsetenv("LEXORANT_SERVICE_ON_DEMAND");
    SetTranslationEndpoint(QString());
}

int main(int argc, char *argv[])
{
    // The service guard the window starts is this program, as it is the program itself when run.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // The arguments are read before any application object exists, because the guard needs only a
    // QCoreApplication and must not open the window system. Any other result, even an error over
    // an argument meant for QtTest, goes on to the tests.
    const CommandLine line = ParseCommandLine(words);
    if (line.action == CommandLine::Action::RunService) {
        QCoreApplication guard(argc, argv);
        return RunServiceGuard(line.servicePort, line.idleSeconds);
    }
    // Set before the application and the settings exist, so the tests do not touch the user's
    // configuration. Being declared before the application, the directory is also removed after
    // it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Application app(argc, argv);
    Settings() = ReadStartupSettings(UserLocaleId());
    TestDesktop test;
    const int code = QTest::qExec(&test, argc, argv);
    // The settings are closed while their temporary directory still exists.
    CloseSettings();
    return code;
}

#include "tst_desktop.moc"
