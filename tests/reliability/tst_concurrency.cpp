// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Many translation jobs at once against a slow service, and closing the window while they run.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>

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

    void fiftyPressesLastToEndWins();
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

void TestConcurrency::fiftyPressesLastToEndWins()
{
    constexpr int Presses = 50;
    constexpr int GapMs = 40;
    constexpr int LastGapMs = 600;
    // The order in which the jobs' replies leave the server: a shuffle of the presses, one reply
    // every GapMs from one second after the first request, whenever each request came in. The
    // first press answers last, well after the others, so it is the one that must stay.
    std::vector<int> endOrder(Presses);
    std::iota(endOrder.begin(), endOrder.end(), 0);
    std::shuffle(endOrder.begin() + 1, endOrder.end(), *QRandomGenerator::global());
    std::rotate(endOrder.begin(), endOrder.begin() + 1, endOrder.end());
    std::vector<int> rank(Presses);
    for (int i = 0; i < Presses; ++i) {
        rank[size_t(endOrder[size_t(i)])] = i;
    }
    QElapsedTimer clock;
    qint64 firstRequestAt = -1;
    TestHttpServer server;
    server.setHandler([&](const TestRequest &request) {
        if (firstRequestAt < 0) {
            firstRequestAt = clock.elapsed();
        }
        const int job = request.param("q").section(u' ', 1, 1).section(u'<', 0, 0).toInt();
        TestReply reply = TestReply::translation(QStringLiteral("trabajo %1").arg(job));
        const int place = rank[size_t(job)];
        const qint64 due =
            firstRequestAt + 1000 + place * GapMs + (place == Presses - 1 ? LastGapMs : 0);
        reply.delayMs = int(qMax<qint64>(1, due - clock.elapsed()));
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());

    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList shown;
    connect(window.Memo2, &QPlainTextEdit::textChanged, this, [&] {
        const QString text = window.Memo2->toPlainText();
        if (text != QLatin1String("Translating...")) {
            shown << text;
        }
    });

    const int before = TMyThread::runningCount();
    clock.start();
    for (int i = 0; i < Presses; ++i) {
        window.Memo1->setPlainText(QStringLiteral("job %1").arg(i));
        QTest::mouseClick(window.TransBtn, Qt::LeftButton);
    }
    QVERIFY(server.waitForRequests(Presses, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, 20000);
    QTRY_COMPARE(shown.size(), Presses);

    // Every job delivered exactly once. Replies 40 ms apart may reach the window in either order
    // on a busy machine, so only the first press, answered well after all others, must stay.
    QStringList expected;
    for (int job = 0; job < Presses; ++job) {
        expected << QStringLiteral("trabajo %1").arg(job);
    }
    QStringList delivered = shown;
    std::sort(delivered.begin(), delivered.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(delivered, expected);
    QCOMPARE(shown.last(), QStringLiteral("trabajo 0"));
    // Replies far apart in time are shown in the order the service sent them.
    constexpr int FarApart = 10;
    int latestRank = -1;
    for (const QString &text : std::as_const(shown)) {
        const int place = rank[size_t(text.section(u' ', 1).toInt())];
        QVERIFY2(place > latestRank - FarApart,
                 qPrintable(text + QStringLiteral(" came too late")));
        latestRank = qMax(latestRank, place);
    }
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("trabajo 0"));
    QCOMPARE(window.statusLine()->text(), QString());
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
    QVERIFY(server.waitForRequests(Jobs, 10000));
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
