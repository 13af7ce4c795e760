// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store under crashes and a settings folder that cannot be written.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsFile.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"

#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Key = QString::fromLatin1(SettingsKey);
constexpr uid_t Nobody = 65534;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Child mode: the program's start-up, one translation, then the close, reporting each step on a
// line of its own ("store 1", "translated Hola", "error <message>", "closed 1"). With
// lockFolder, the settings folder is made read-only before the close.
int RunWindow(const QString &endpoint, bool lockFolder)
{
    Settings() = ReadStartupSettings(0x0409);
    std::printf("store %d\n", int(Settings().StoreOpen));
    SetTranslationEndpoint(endpoint);
    Application::setErrorBoxHook(
        [](const QString &text) { std::printf("error %s\n", qUtf8Printable(text)); });
    TFrmMain window;
    window.show();
    // English into Spanish: a language into itself needs no service.
    window.LangComboBox2->setCurrentIndex(2);
    window.Memo1->setPlainText(QStringLiteral("Hello"));
    window.TransBtnClick();
    QElapsedTimer waiting;
    waiting.start();
    while (window.Memo2->toPlainText() == QLatin1String("Translating...") &&
           waiting.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::printf("translated %s\n", qUtf8Printable(window.Memo2->toPlainText()));
    if (lockFolder) {
        QFile::setPermissions(QFileInfo(SettingsFilePath()).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const bool closed = window.close();
    std::printf("closed %d\n", int(closed && !window.isVisible()));
    CloseSettings();
    return 0;
}

} // namespace

class TestSettingsFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void killsInTheMiddleOfWrites();
    void unwritableSettingsFolder_data();
    void unwritableSettingsFolder();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestSettingsFaults::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void TestSettingsFaults::cleanup()
{
    CloseSettings();
    // Let the temporary folder go, whatever a test did to its rights.
    for (const QString &dir : {m_config->path() + QStringLiteral("/Tavrel"), m_config->path()}) {
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    m_config.reset();
}

// A writer that rewrites eight values without end is killed (SIGKILL) at a random moment of its
// writes, a few hundred times. After every kill the file parses, keeps the value nobody touched,
// and holds each of the eight either as it was before the write in flight or as that write
// left it.
void TestSettingsFaults::killsInTheMiddleOfWrites()
{
    const int rounds = qEnvironmentVariableIsSet("LEXORANT_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("LEXORANT_KILL_ROUNDS")
                           : 300;
    constexpr int Values = 8;
    QVERIFY(OpenSettings());
    WriteSettingString(QStringLiteral("Keep"), QStringLiteral("untouched"));
    const QString folder = QFileInfo(SettingsFilePath()).absolutePath();

    QMap<QString, int> expected; // the values every finished write adds up to
    int kills = 0;
    int writesFinished = 0;
    int inFlightLanded = 0;
    int lost = 0;
    QString firstLoss;
    for (int round = 0; round < rounds; ++round) {
        const int generation = (round + 1) * 100000;
        QProcess writer;
        writer.start(QStringLiteral(SETTINGS_WRITER),
                     {QString::number(generation), QString::number(Values)});
        QVERIFY(writer.waitForStarted());
        // Kill it at a random moment after the store is open, in the middle of its writes.
        QByteArray output;
        while (!output.contains("open\n") && writer.waitForReadyRead(10000)) {
            output += writer.readAllStandardOutput();
        }
        QVERIFY2(output.contains("open\n"), writer.readAllStandardError().constData());
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(40000)));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        if (writer.exitStatus() == QProcess::CrashExit) {
            ++kills;
        }
        output += writer.readAllStandardOutput();

        // The finished writes, in the order the writer makes them.
        const QList<QByteArray> lines = output.split('\n');
        int finished = 0;
        for (const QByteArray &line : lines) {
            if (line.isEmpty() || line == "open") {
                continue;
            }
            const QString name = QStringLiteral("V%1").arg(finished % Values);
            const int value = generation + finished / Values;
            QCOMPARE(line, (name + u' ' + QString::number(value)).toUtf8());
            expected[name] = value;
            ++finished;
        }
        writesFinished += finished;
        const QString inFlightName = QStringLiteral("V%1").arg(finished % Values);
        const int inFlightValue = generation + finished / Values;

        const auto file = SettingsFile::parse(ReadAll(SettingsFilePath()));
        QVERIFY2(file, qPrintable(QStringLiteral("unparseable after kill %1").arg(round)));
        QCOMPARE(file->value(Key, QStringLiteral("Keep")),
                 std::optional<RegValue>(TextValue(QStringLiteral("untouched"))));
        for (int i = 0; i < Values; ++i) {
            const QString name = QStringLiteral("V%1").arg(i);
            const auto stored = file->value(Key, name);
            const std::optional<RegValue> old =
                expected.contains(name) ? std::optional<RegValue>(DwordValue(expected[name]))
                                        : std::nullopt;
            if (stored == old) {
                continue;
            }
            if (name == inFlightName && stored == DwordValue(inFlightValue)) {
                expected[name] = inFlightValue;
                ++inFlightLanded;
                continue;
            }
            if (++lost == 1) {
                firstLoss =
                    QStringLiteral("round %1: %2 is neither old nor new").arg(round).arg(name);
            }
        }
        QVERIFY(QDir(folder).entryList({QStringLiteral("Lexorant.reg.broken-*")}).isEmpty());
    }
    qInfo(
        "%d kills survived, %d writes finished before them, %d writes in flight landed, %d values "
        "lost",
        kills, writesFinished, inFlightLanded, lost);
    QVERIFY2(lost == 0, qPrintable(firstLoss));
    QVERIFY2(kills >= rounds * 9 / 10, "the writer was seldom killed in the middle of its writes");
    QVERIFY(writesFinished > 0);

    // The last writer's lock does not stop this one for long.
    QElapsedTimer timer;
    timer.start();
    WriteSettingInteger(QStringLiteral("Final"), 1);
    QVERIFY(timer.elapsed() < 7000);
    QCOMPARE(ReadSettingInteger(QStringLiteral("Final")), 1);
}

void TestSettingsFaults::unwritableSettingsFolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("report");
    const QString working = QStringLiteral("translated Hola\n");
    QTest::newRow("configuration folder is a file")
        << "file" << QStringLiteral("store 0\n") + working + "closed 1\n";
    QTest::newRow("read-only settings folder")
        << "read-only" << QStringLiteral("store 0\n") + working + "closed 1\n";
    // The only difference: the languages could not be stored, which the user is told.
    QTest::newRow("settings folder turns read-only during the run")
        << "turns read-only"
        << QStringLiteral("store 1\n") + working +
               "error Failed to set data for 'UiLang'\nclosed 1\n";
}

// The program starts, translates and closes whatever its settings folder allows. Rights do not
// bind root, so as root the program runs with the rights of "nobody".
void TestSettingsFaults::unwritableSettingsFolder()
{
    QFETCH(QString, how);
    QFETCH(QString, report);
    const QString config = m_config->path();
    const QString folder = config + QStringLiteral("/Tavrel");
    const QByteArray sound = "Windows Registry Editor Version 5.00\n\n[" + Key.toUtf8() +
                             "]\n\"UiLang\"=dword:00000001\n\"FromLang\"=dword:00000001\n"
                             "\"ToLang\"=dword:00000003\n\"Hotkey\"=\"Ctrl+O\"\n\n";
    if (how == u"file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    } else {
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Lexorant.reg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sound);
    }
    QVERIFY(::chmod(QFile::encodeName(config).constData(), 0755) == 0);
    if (how == u"read-only") {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    }

    TestHttpServer server;
    server.setHandler([](const TestRequest &) { return TestReply::translation("Hola"); });

    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments{QStringLiteral("--run-window"), server.endpoint()};
    if (how == u"turns read-only") {
        arguments << QStringLiteral("--lock-folder");
    }
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            QSKIP("running as root without setpriv to drop the rights");
        }
        if (how == u"turns read-only") {
            const QByteArray path = QFile::encodeName(folder);
            QVERIFY(::chown(path.constData(), Nobody, Nobody) == 0);
            QVERIFY(::chown((path + "/Lexorant.reg").constData(), Nobody, Nobody) == 0);
        }
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = setpriv;
    }
    QProcess child;
    child.start(program, arguments);
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, errors.constData());
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), report);
    if (how != u"file") {
        QCOMPARE(ReadAll(folder + QStringLiteral("/Lexorant.reg")), sound);
    }
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--run-window") == 0) {
        return RunWindow(QString::fromLocal8Bit(argv[2]),
                         argc == 4 && std::strcmp(argv[3], "--lock-folder") == 0);
    }
    TestSettingsFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsfaults.moc"
