// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"
#include "tests/support/Timing.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>

namespace {

// Fills the length from the lines joined with CRLF, so the breaks count too: {"Hello", "world"}
// gives 5 + 2 + 5 = 12. The language pair is fixed at en to fr, as no test here depends on it.
JobInput Input(const QStringList &lines)
{
    JobInput input;
    input.lines = lines;
    input.textLength = int(lines.join(QStringLiteral("\r\n")).size());
    input.sourceCode = QStringLiteral("en");
    input.targetCode = QStringLiteral("fr");
    return input;
}

// Stands in for the window: keeps the last result delivered and where it was delivered.
class Receiver : public QObject
{
public:
    QString shown;
    QList<JobResult> results;
    QList<std::pair<int, int>> progress;
    // Starts true and is only ever and-ed, so a single delivery on a wrong thread leaves it false
    // for good. It also stays true when nothing arrives, so check it together with the results.
    bool allOnOwnThread = true;

    // Connects both signals before starting the thread, so the first progress report cannot be
    // missed. Passing this as the context object makes Qt run the lambdas on the receiver's thread
    // and drop them if the receiver is destroyed. The job gets no parent and deletes itself, hence
    // the QPointer, which turns null at that moment.
    QPointer<TMyThread> start(const JobInput &input)
    {
        auto *job = new TMyThread(input);
        connect(job, &TMyThread::progress, this, [this](int done, int total) {
            allOnOwnThread = allOnOwnThread && QThread::currentThread() == thread();
            progress.append({done, total});
        });
        connect(job, &TMyThread::finished, this, [this](const JobResult &result) {
            allOnOwnThread = allOnOwnThread && QThread::currentThread() == thread();
            results.append(result);
            shown = result.text;
        });
        job->start();
        return job;
    }
};

// Answers with the upper-cased text (line marks left as they are) after waiting as many
// milliseconds as the text says
// ("slow 300").
TestReply UpperCaseAfterDelay(const TestRequest &request)
{
    const QString text = request.param("q");
    // toUpper() also changes the markup, so "a<br>b" becomes "A<BR>B" and the marks are then put
    // back to "<br>".
    TestReply reply = TestReply::translation(
        text.toUpper().replace(QLatin1String("<BR>"), QLatin1String("<br>")));
    if (text.startsWith(QLatin1String("slow "))) {
        // Reads the digits between the prefix and the first mark: "slow 300<br>" leaves "300<br>",
        // then "300". Text that is not a number gives 0.
        reply.delayMs = text.mid(5).section(u'<', 0, 0).toInt();
    }
    return reply;
}

} // namespace

class TestTMyThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void deliversOnReceiverThread();
    void failureIsDeliveredToo();
    void laterFinisherWins();
    void receiverGoneBeforeResult();
    void abandonAllStopsStalledJob();
    void stopEndsTheJobAtOnce();
    void givenServiceIsUsedAsItIs();
};

void TestTMyThread::initTestCase()
{
    // A proxy taken from the environment could divert requests meant for the local test server, so
    // the variables go before the first test runs.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        qunsetenv(name);
    }
}

void TestTMyThread::cleanup()
{
    // Runs after each test. The cancel flag and the endpoint are shared by the whole process, so
    // they are reset only once no job is left that could still read them.
    QTRY_COMPARE(TMyThread::runningCount(), 0);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}

void TestTMyThread::deliversOnReceiverThread()
{
    TestHttpServer server;
    server.setHandler(UpperCaseAfterDelay);
    SetTranslationEndpoint(server.endpoint());
    Receiver receiver;
    // Each line is 12 * 8 = 96 characters, and three of them go out as two requests. The
    // 120-character lines in stopEndsTheJobAtOnce need three.
    const QString line = QStringLiteral("hello world ").repeated(8);
    const QPointer<TMyThread> job = receiver.start(Input({line, line, line}));

    QTRY_COMPARE(receiver.results.size(), 1);
    const JobResult result = receiver.results[0];
    QVERIFY(result.complete);
    QCOMPARE(result.chunksTotal, 2);
    QCOMPARE(receiver.shown, QString(line.toUpper() + "\r\n\r\n").repeated(3));
    QCOMPARE(server.requests().size(), 2);
    // The first report comes before any chunk is done, so two chunks give three reports.
    const QList<std::pair<int, int>> progress{{0, 2}, {1, 2}, {2, 2}};
    QCOMPARE(receiver.progress, progress);
    QVERIFY(receiver.allOnOwnThread);
    // The job deletes itself once its thread has ended.
    QTRY_VERIFY(job.isNull());
}

void TestTMyThread::failureIsDeliveredToo()
{
    TestHttpServer server;
    // The address is taken while the server listens, and the server is then stopped, so the job
    // meets a port where its connection fails.
    const QString endpoint = server.endpoint();
    server.stop();
    SetTranslationEndpoint(endpoint);
    Receiver receiver;
    // Without this placeholder the final check for an empty string would pass even if the failure
    // had never been delivered.
    receiver.shown = QStringLiteral("Translating...");
    receiver.start(Input({QStringLiteral("Hello")}));
    QTRY_COMPARE(receiver.results.size(), 1);
    QVERIFY(!receiver.results[0].complete);
    QCOMPARE(receiver.results[0].failure,
             QStringLiteral("could not connect to 127.0.0.1:%1").arg(server.port()));
    QCOMPARE(receiver.shown, QString());
}

void TestTMyThread::laterFinisherWins()
{
    TestHttpServer server;
    server.setHandler(UpperCaseAfterDelay);
    SetTranslationEndpoint(server.endpoint());
    Receiver receiver;
    receiver.start(Input({QStringLiteral("slow 700")}));
    // Makes sure the slow request is already at the server before the clock starts, so the fast
    // job really overlaps it.
    QVERIFY(server.waitForRequests(1, 5000));
    QElapsedTimer timer;
    timer.start();
    receiver.start(Input({QStringLiteral("fast")}));
    // The second job does not wait for the first one.
    QTRY_COMPARE(receiver.results.size(), 1);
    QCOMPARE(receiver.shown, QStringLiteral("FAST\r\n\r\n"));
    QVERIFY2(timer.elapsed() < TimingBoundMs(600), qPrintable(QString::number(timer.elapsed())));
    QTRY_COMPARE(receiver.results.size(), 2);
    // Results arrive in the order the jobs finish, not the order they were started, so the older
    // job's text replaces the newer one.
    QCOMPARE(receiver.shown, QStringLiteral("SLOW 700\r\n\r\n"));
}

void TestTMyThread::receiverGoneBeforeResult()
{
    TestHttpServer server;
    server.setHandler(UpperCaseAfterDelay);
    SetTranslationEndpoint(server.endpoint());
    auto receiver = std::make_unique<Receiver>();
    const QPointer<TMyThread> job = receiver->start(Input({QStringLiteral("slow 300")}));
    // Destroying the receiver only after the request has arrived puts its end inside the 300 ms
    // delay, while the job is still waiting for its reply.
    QVERIFY(server.waitForRequests(1, 5000));
    receiver.reset();
    // The job ends and cleans up after itself; nothing is delivered to the receiver that is gone.
    QTRY_VERIFY(job.isNull());
}

void TestTMyThread::abandonAllStopsStalledJob()
{
    TestHttpServer server;
    server.setHandler(
        [](const TestRequest &) { return TestReply::ofKind(TestReply::Kind::Stall); });
    SetTranslationEndpoint(server.endpoint());
    Receiver receiver;
    receiver.start(Input({QStringLiteral("first")}));
    receiver.start(Input({QStringLiteral("second")}));
    // With both requests held by the server, neither job can finish by itself, so the count of 2
    // below is stable.
    QVERIFY(server.waitForRequests(2, 5000));
    QCOMPARE(TMyThread::runningCount(), 2);

    QElapsedTimer timer;
    timer.start();
    TMyThread::abandonAll(5000);
    QVERIFY2(timer.elapsed() < TimingBoundMs(1000), qPrintable(QString::number(timer.elapsed())));
    // A plain compare without retries: abandonAll has to return only after the jobs are no longer
    // counted as running.
    QCOMPARE(TMyThread::runningCount(), 0);
    // An abandoned job delivers nothing.
    QTest::qWait(100);
    // qWait runs the event loop, so a result already queued for the receiver would have been
    // delivered by now.
    QVERIFY(receiver.results.isEmpty());
}

void TestTMyThread::stopEndsTheJobAtOnce()
{
    TestHttpServer server;
    // The queued reply serves the first request and the handler stalls the later ones, which
    // leaves the job with one finished chunk out of three.
    server.enqueue(TestReply::translation(QStringLiteral("uno<br>")));
    server.setHandler(
        [](const TestRequest &) { return TestReply::ofKind(TestReply::Kind::Stall); });
    SetTranslationEndpoint(server.endpoint());
    Receiver receiver;
    const QString line = QStringLiteral("hello world ").repeated(10);
    const QPointer<TMyThread> job = receiver.start(Input({line, line, line}));
    // The second request is sent only after the first chunk is done, so stop() is certain to meet
    // a partial result.
    QVERIFY(server.waitForRequests(2, 5000));
    QElapsedTimer timer;
    timer.start();
    job->stop();
    QTRY_COMPARE(receiver.results.size(), 1);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    const JobResult result = receiver.results[0];
    QVERIFY(result.stopped);
    QCOMPARE(result.chunksDone, 1);
    QCOMPARE(result.chunksTotal, 3);
    // Unlike an abandoned job, a stopped one still delivers, keeping the text of the chunks it
    // finished. The request count below shows that the third chunk was never sent.
    QCOMPARE(result.text, QStringLiteral("uno\r\n"));
    QCOMPARE(server.requests().size(), 2);
}

// A job given its service asks nobody what it is and sends through the function it was given.
void TestTMyThread::givenServiceIsUsedAsItIs()
{
    TestHttpServer server;
    // The server is here only to catch stray traffic: the two checks at the end show that neither
    // a probe nor a request reached it.
    SetTranslationEndpoint(server.endpoint());
    ServiceProfile profile;
    profile.name = QStringLiteral("Elsewhere");
    profile.classic = false;
    profile.maxChars = 5000;
    QStringList sent;
    Receiver receiver;
    // Built directly because Receiver::start takes only the input. The lambda holds a reference to
    // sent, which must outlive the job's calls and is read only after the result has arrived.
    auto *job = new TMyThread(Input({QStringLiteral("Hello"), QStringLiteral("world")}), profile,
                              [&sent](const QString &text, const QString &, const QString &) {
                                  sent << text;
                                  return text.toUpper();
                              });
    connect(job, &TMyThread::finished, &receiver,
            [&receiver](const JobResult &result) { receiver.shown = result.text; });
    job->start();
    // Both lines travel in one call of 11 characters, within maxChars, joined by a single "\n".
    // The reply is shown with that same break, not with the CRLF pairs seen in the tests above.
    QTRY_COMPARE(receiver.shown, QStringLiteral("HELLO\nWORLD"));
    QCOMPARE(sent, QStringList{QStringLiteral("Hello\nworld")});
    QVERIFY(server.probes().isEmpty());
    QVERIFY(server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestTMyThread)
#include "tst_tmythread.moc"
