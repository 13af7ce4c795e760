// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The program asked to stop from outside closes as Exit does: settings stored, clean exit.

#include "tests/support/XSession.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestStopSignals : public QObject
{
    Q_OBJECT
private slots:
    void stopSignalClosesAndStores_data();
    void stopSignalClosesAndStores();
    void silentSpeechServiceDoesNotHoldTheEnd();
};

void TestStopSignals::stopSignalClosesAndStores_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestStopSignals::stopSignalClosesAndStores()
{
    QFETCH(int, signalNumber);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString settingsPath = config.path() + QStringLiteral("/Tavrel/Lexorant.reg");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LEXORANT_EXECUTABLE), {QStringLiteral("--new-instance")});
    QVERIFY(program.waitForStarted());

    // The first start writes the default values, after the signals are watched. Once that file
    // is there it is removed: only the close handler can write it again.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settingsPath), 10000);
    QTest::qWait(100);
    QVERIFY(QFile::remove(settingsPath));

    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY2(program.waitForFinished(10000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QFile stored(settingsPath);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    for (const char *name : {"\"UiLang\"=dword:", "\"FromLang\"=dword:", "\"ToLang\"=dword:"})
        QVERIFY2(text.contains(name), text.constData());
}

// A speech service that takes the connection and never answers keeps speech-dispatcher's client
// library waiting for good (as when a service it spawned never comes up). The window's speech
// engine is made on a thread of its own, and the program still ends at once when asked to. The
// program asks for speech once the pointer rests on a Listen button: the test moves it there.
void TestStopSignals::silentSpeechServiceDoesNotHoldTheEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QLocalServer silent;
    QVERIFY(silent.listen(dir.filePath(QStringLiteral("speechd.sock"))));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("SPEECHD_ADDRESS"),
                       QStringLiteral("unix_socket:") + silent.fullServerName());
    // The speech thread that still waits is left to the end of the process, by design.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LEXORANT_EXECUTABLE), {QStringLiteral("--new-instance")});
    QVERIFY(program.waitForStarted());
    const QString window = ProgramWindow(program);
    QVERIFY2(!window.isEmpty(), "the window did not come");
    // The upper pane's Listen button is just left of its tool strip (at 528 in a window of the
    // width it opens with), somewhere below the menu bar.
    const int listenX = 528 - 12;
    for (int y = 16; y <= 60 && !silent.hasPendingConnections(); y += 4) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(listenX), QString::number(y)});
        silent.waitForNewConnection(100);
    }
    QVERIFY2(silent.waitForNewConnection(20000), "the program never asked for speech");
    QTest::qWait(200);

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(10000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
