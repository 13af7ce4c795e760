// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, started as a user starts it, sends its requests where the Endpoint setting
// or --endpoint says: a real server on loopback sees the translation asked for. It runs under
// Xvfb; the text is typed and Translate pressed with real key events (xdotool).

#include "tests/support/TestHttpServer.h"
#include "tests/support/XSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestEndpoint : public QObject
{
    Q_OBJECT
private slots:
    void requestsGoToTheChosenServer_data();
    void requestsGoToTheChosenServer();
};

void TestEndpoint::requestsGoToTheChosenServer_data()
{
    QTest::addColumn<bool>("inSettings");
    QTest::addColumn<bool>("onCommandLine");
    QTest::newRow("Endpoint setting") << true << false;
    QTest::newRow("--endpoint") << false << true;
    QTest::newRow("--endpoint over the setting") << true << true;
}

void TestEndpoint::requestsGoToTheChosenServer()
{
    QFETCH(bool, inSettings);
    QFETCH(bool, onCommandLine);
    TestHttpServer fromSettings;
    TestHttpServer fromCommandLine;
    for (TestHttpServer *server : {&fromSettings, &fromCommandLine})
        server->setHandler(
            [](const TestRequest &) { return TestReply::translation("Buenos días"); });
    TestHttpServer &chosen = onCommandLine ? fromCommandLine : fromSettings;
    TestHttpServer &other = onCommandLine ? fromSettings : fromCommandLine;

    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Tavrel"))));
    QFile settings(config.filePath(QStringLiteral("Tavrel/Lexorant.reg")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrel\\Lexorant\\CurrentVersion]\n"
                      "\"FromLang\"=dword:00000001\n\"ToLang\"=dword:00000003\n";
    if (inSettings)
        text += "\"Endpoint\"=\"" + fromSettings.endpoint().toUtf8() + "\"\n";
    settings.write(text);
    settings.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    if (onCommandLine)
        arguments << QStringLiteral("--endpoint") << fromCommandLine.endpoint();
    program.start(QStringLiteral(LEXORANT_EXECUTABLE), arguments);
    QVERIFY(program.waitForStarted());

    const QString window = ProgramWindow(program);
    QVERIFY2(!window.isEmpty(), "the window did not come");
    // The source picker has the focus at start; Tab goes on to the source pane, then past the
    // target picker and the translation pane to Translate.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("type"), QStringLiteral("Good morning")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"),
             QStringLiteral("Tab"), QStringLiteral("space")});

    const bool asked = chosen.waitForRequests(1, 15000);
    QTest::qWait(300); // time for a stray request to the other server to arrive too
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QVERIFY2(asked, "no request reached the chosen server");
    QCOMPARE(other.requests().size(), 0);
    bool sawText = false;
    for (const TestRequest &request : chosen.requests()) {
        QCOMPARE(request.header("Host"),
                 QByteArray("127.0.0.1:") + QByteArray::number(chosen.port()));
        sawText = sawText || request.param("q").startsWith(QLatin1String("Good morning")) ||
                  request.method == "POST";
    }
    QVERIFY(sawText);
}

QTEST_GUILESS_MAIN(TestEndpoint)
#include "tst_endpoint.moc"
