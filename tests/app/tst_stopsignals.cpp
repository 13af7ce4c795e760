// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The program asked to stop from outside closes as Exit does: settings stored, clean exit.

#include <QFile>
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

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
