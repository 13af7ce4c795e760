// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Many presses of Translate against a slow service, and closing the window while jobs run.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"
#include "tests/support/Timing.h"
#include "tests/support/WindowJobFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Milliseconds of the system's monotonic clock, the same in every process.
long long MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Child mode: the program as main() runs it, with jobs waiting on a service that never answers;
// the window is closed while they wait. Prints "closing at <MonotonicMs()>" just before.
int CloseWhileJobsRun(const QString &endpoint, int jobs)
{
    Settings() = ReadStartupSettings(0x0409);
    SetTranslationEndpoint(endpoint);
    int code = 0;
    {
        TFrmMain window;
        QObject::connect(&window, &TFrmMain::closed, qApp, &QCoreApplication::quit);
        window.show();
        // English into Spanish: a language into itself needs no service.
        window.LangComboBox2->setCurrentIndex(2);
        for (int i = 0; i < jobs; ++i) {
            window.Memo1->setPlainText(QStringLiteral("text %1").arg(i));
            window.TransBtnClick();
        }
        QTimer::singleShot(500, &window, [&window] {
            std::printf("closing at %lld\n", MonotonicMs());
            std::fflush(stdout);
            window.close();
        });
        code = QCoreApplication::exec();
    }
    CloseSettings();
    return code;
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fiftyPressesNewestWins();
    void olderLongJobNeverReplacesANewerTranslation();
    void closingWhileJobsRunEndsWithinASecond();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestConcurrency::init()
{
    m_config = PrepareWindowJobs();
}

void TestConcurrency::cleanup()
{
    EndWindowJobs();
}

// Fifty presses while the service answers in a shuffled order: the newest press wins. No older
// job's result or message ever reaches the window, and their requests are cancelled rather than
// waited for.
void TestConcurrency::fiftyPressesNewestWins()
{
    constexpr int Presses = 50;
    std::vector<int> delays(Presses);
    for (int i = 0; i < Presses; ++i)
        delays[size_t(i)] = 200 + QRandomGenerator::global()->bounded(1500);
    // The newest press is answered well before some older ones would be; the oldest only after
    // the time every job has to end in.
    const int endedWithinMs = int(TimingBoundMs(2500));
    delays[Presses - 1] = 400;
    delays[0] = endedWithinMs + 500;
    TestHttpServer server;
    server.setHandler([&](const TestRequest &request) {
        const int job = request.param("q").section(u' ', 1, 1).section(u'<', 0, 0).toInt();
        TestReply reply = TestReply::translation(QStringLiteral("trabajo %1").arg(job));
        reply.delayMs = delays[size_t(job)];
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());

    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList shown;
    QStringList statuses;
    connect(window.Memo2, &QPlainTextEdit::textChanged, this, [&] {
        const QString text = window.Memo2->toPlainText();
        if (text != QLatin1String("Translating..."))
            shown << text;
    });

    const int before = TMyThread::runningCount();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Presses; ++i) {
        window.Memo1->setPlainText(QStringLiteral("job %1").arg(i));
        QTest::mouseClick(window.TransBtn, Qt::LeftButton);
        if (!window.statusLine()->text().isEmpty())
            statuses << window.statusLine()->text();
    }
    // Every job has ended long before the slowest answer would have come.
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, endedWithinMs);
    QVERIFY2(clock.elapsed() < endedWithinMs, qPrintable(QString::number(clock.elapsed())));
    const qsizetype requested = server.requests().size();
    QTest::qWait(300);
    QCOMPARE(shown, QStringList{QStringLiteral("trabajo 49")});
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("trabajo 49"));
    QCOMPARE(window.statusLine()->text(), QString());
    QVERIFY2(statuses.isEmpty(), qPrintable(statuses.join(u'|')));
    // The newest job asked once, and once the jobs have ended nothing more goes out. (The order
    // in which the server's connection threads take in requests sent at nearly the same time is
    // the scheduler's, so it says nothing of the order they were sent in.)
    int newest = 0;
    for (const TestRequest &request : server.requests())
        newest += request.param("q") == QLatin1String("job 49<br>\r\n") ? 1 : 0;
    QCOMPARE(newest, 1);
    QCOMPARE(server.requests().size(), requested);
}

// A long job, then a short one pressed while it runs: the short one's translation stays, and the
// long one's later failure says nothing.
void TestConcurrency::olderLongJobNeverReplacesANewerTranslation()
{
    std::atomic<int> chunk{0};
    TestHttpServer server;
    server.setHandler([&chunk](const TestRequest &request) {
        if (request.param("q").startsWith(QLatin1String("Good morning"))) {
            TestReply reply = TestReply::translation(QString::fromUtf8("Buenos días<br>"));
            reply.delayMs = 50;
            return reply;
        }
        // The long text's chunks answer slowly, and its sixth one fails.
        if (++chunk == 6)
            return TestReply::ofKind(TestReply::Kind::Reset);
        TestReply reply = TestReply::translation(QStringLiteral("fila<br>"));
        reply.delayMs = 200;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1 of a long text, long enough for a chunk of its own: %2")
                     .arg(i)
                     .arg(QString(140, u'x'));
    window.Memo1->setPlainText(lines.join(u'\n'));
    const int before = TMyThread::runningCount();
    window.TransBtnClick();
    QTest::qWait(800);
    window.Memo1->setPlainText(QStringLiteral("Good morning"));
    window.TransBtnClick();
    QTRY_COMPARE(window.Memo2->toPlainText(), QString::fromUtf8("Buenos días\n"));
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, TimingBoundMs(2000));
    const int requests = int(server.requests().size());
    QTest::qWait(1500);
    QCOMPARE(window.Memo2->toPlainText(), QString::fromUtf8("Buenos días\n"));
    QCOMPARE(window.statusLine()->text(), QString());
    // The long job sent nothing more once the short one was pressed.
    QCOMPARE(int(server.requests().size()), requests);
    QVERIFY(requests < 20);
}

void TestConcurrency::closingWhileJobsRunEndsWithinASecond()
{
    constexpr int Jobs = 10;
    TestHttpServer server;
    server.setHandler(
        [](const TestRequest &) { return TestReply::ofKind(TestReply::Kind::Stall); });

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--close-while-jobs-run"), server.endpoint(), QString::number(Jobs)});
    QVERIFY(child.waitForStarted());
    // Each press stops the job before it; the newest one waits on the service.
    QVERIFY(server.waitForRequests(1, 10000));
    QVERIFY(child.waitForFinished(15000));
    const long long endedAt = MonotonicMs();
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(output.startsWith("closing at "), output.constData());
    const long long elapsed = endedAt - output.mid(11).trimmed().toLongLong();

    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, errors.constData());
    QVERIFY2(elapsed < TimingBoundMs(1000),
             qPrintable(QStringLiteral("the program took %1 ms to end").arg(elapsed)));
    QVERIFY2(!errors.contains("QThread"), errors.constData());
    // The close handler still stored the languages.
    const QByteArray stored = [&] {
        QFile file(m_config->path() + QStringLiteral("/Tavrel/Lexorant.reg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY2(stored.contains("\"ToLang\"=dword:"), stored.constData());
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--close-while-jobs-run") == 0) {
        return CloseWhileJobsRun(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    TestConcurrency test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_concurrency.moc"
