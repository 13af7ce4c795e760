// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the translation service, met through the main window as the user meets them: the
// window keeps answering, the lower pane keeps what was translated before the fault, and the
// status line says what happened.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowJobFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

// Built with a sanitizer, whose shadow memory counts in the process's peak.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LEXORANT_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The check is nested because a preprocessor without __has_feature could not parse the call if it
// stood on the same line as the defined() test.
#define LEXORANT_SHADOW_MEMORY 1
#endif
#endif

namespace {

// A loopback port that nobody listens on.
quint16 ClosedPort()
{
    // sin_port stays 0 from the empty braces, so bind lets the kernel pick a free port and
    // getsockname writes its number back into address. The socket never listens and is closed
    // before the number is returned, so a connection to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The peak resident size of this process so far, in MB.
long PeakRssMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory
    // is freed, so the difference of two readings shows growth above the earlier peak.
    return usage.ru_maxrss / 1024;
}

// Three rows of 120 characters: three chunks, one request each.
const QString ThreeChunks = [] {
    const QString line(120, QLatin1Char('i'));
    return line + u'\n' + line + u'\n' + line;
}();

// Four lines of 150 characters: four chunks.
const QString FourChunks = [] {
    const QString line(150, QLatin1Char('i'));
    return QStringList{line, line, line, line}.join(u'\n');
}();

// With sendLength the reply's size is announced up front; without it the end of the reply is known
// from the connection closing. The two 100 MB rows cover one case each.
TestReply Filled(qint64 bytes, bool sendLength)
{
    TestReply reply = TestReply::translation(QStringLiteral("x"));
    reply.fillBytes = bytes;
    reply.sendLength = sendLength;
    return reply;
}

} // namespace

using Replies = QList<TestReply>;

// Qt Test runs init before and cleanup after each data row, so the rows share neither request
// limits nor window jobs.
class TestServiceFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void faultShowsInStatusLine_data();
    void faultShowsInStatusLine();

private:
    // Held as a member so that the folder outlives init and is there for the whole row; the next
    // init replaces it.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestServiceFaults::init()
{
    m_config = PrepareWindowJobs();
    RequestLimits limits;
    // One second lets the stalled row end well inside the 15 seconds that the test waits for a
    // job.
    limits.stallSeconds = 1;
    SetRequestLimits(limits);
}

void TestServiceFaults::cleanup()
{
    EndWindowJobs();
    // Default limits go back in, so the short stall time does not outlast the row.
    SetRequestLimits(RequestLimits{});
}

void TestServiceFaults::faultShowsInStatusLine_data()
{
    QTest::addColumn<QString>("endpoint"); // "server", or an address of its own
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QString>("source");
    // What the lower pane must hold once the job has ended: the chunks finished before the fault,
    // or nothing.
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("status");

    // Asked for once, so that the address and the expected message name the same port.
    const quint16 closed = ClosedPort();
    TestReply serverError =
        TestReply::json("<html><body><h1>500 Internal Server Error</h1></body></html>", 500);
    serverError.contentType = "text/html; charset=iso-8859-1";
    TestReply plainText = TestReply::json("Bonjour");
    plainText.contentType = "text/plain";
    // The <br> reaches the lower pane as a line break, so this reply is expected there as "uno\n".
    const TestReply first = TestReply::translation(QStringLiteral("uno<br>"));
    // A reply may be 1 MB for every 32 KB of text it answers.
    const QString tooLarge =
        QStringLiteral("Translation failed: the translation service sent a reply larger than 1 MB");

    QTest::newRow("connection refused")
        << QStringLiteral("http://127.0.0.1:%1").arg(closed) << Replies{} << "Hello"
        << ""
        << QStringLiteral("Translation failed: could not connect to 127.0.0.1:%1").arg(closed);
    // The .invalid top-level domain is reserved and does not resolve, so the lookup fails with or
    // without a network.
    QTest::newRow("host not found")
        << "http://lexorant-no-such-host.invalid" << Replies{} << "Hello"
        << ""
        << "Translation failed: could not find the translation service host "
           "\"lexorant-no-such-host.invalid\"";
    // The expected message is about the body, not about status 500: an HTML page and plain text
    // end in the same words.
    QTest::newRow("HTTP 500 with an HTML page")
        << "server" << Replies{serverError} << "Hello"
        << ""
        << "Translation failed: the translation service sent a reply that is not JSON";
    QTest::newRow("reply that is not JSON")
        << "server" << Replies{plainText} << "Hello"
        << ""
        << "Translation failed: the translation service sent a reply that is not JSON";
    QTest::newRow("server stalls in the second chunk")
        << "server" << Replies{first, TestReply::ofKind(TestReply::Kind::Stall)} << ThreeChunks
        << "uno\n"
        << "Translation incomplete: the translation service did not answer in time (chunk 2 of 3)";
    QTest::newRow("connection reset in the second chunk")
        << "server" << Replies{first, TestReply::ofKind(TestReply::Kind::Reset)} << ThreeChunks
        << "uno\n"
        << "Translation incomplete: the connection to the translation service broke off "
           "(chunk 2 of 3)";
    // Two good replies come before the fault, so both lines must survive and the message must name
    // chunk 3.
    QTest::newRow("connection closed in the third chunk")
        << "server"
        << Replies{first, TestReply::translation(QStringLiteral("dos<br>")),
                   TestReply::ofKind(TestReply::Kind::Close)}
        << ThreeChunks << "uno\ndos\n"
        << "Translation incomplete: the translation service closed the connection without "
           "answering (chunk 3 of 3)";
    // 100 << 20 is 104857600 bytes, a hundred times the 1 MB allowed for so short a text.
    QTest::newRow("100 MB reply announced")
        << "server" << Replies{Filled(100 << 20, true)} << "Hello"
        << "" << tooLarge;
    QTest::newRow("100 MB reply sent until the connection closes")
        << "server" << Replies{Filled(100 << 20, false)} << "Hello"
        << "" << tooLarge;
    const TestReply fifteen = Filled(15 << 20, true);
    // The fault is in the first chunk, so nothing is kept, yet the status says "incomplete" and
    // names the chunk. The one-chunk rows with "Hello" say "failed" instead.
    QTest::newRow("15 MB replies to four chunks")
        << "server" << Replies{fifteen, fifteen, fifteen, fifteen} << FourChunks << ""
        << "Translation incomplete: the translation service sent a reply larger than 1 MB "
           "(chunk 1 of 4)";
    // 900000 one-byte characters stay below 1 MB (1048576 bytes), so the reply passes the size
    // limit and has to be caught by comparing its length with that of the text.
    QTest::newRow("a translation far longer than its text")
        << "server" << Replies{TestReply::translation(QString(900000, u'x'))} << FourChunks << ""
        << "Translation incomplete: the translation service sent a translation far longer than "
           "its text (900000 characters for 156) (chunk 1 of 4)";
}

void TestServiceFaults::faultShowsInStatusLine()
{
    QFETCH(QString, endpoint);
    QFETCH(Replies, replies);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(QString, status);

    TestHttpServer server;
    for (const TestReply &reply : replies) {
        server.enqueue(reply);
    }
    // The word "server" stands for the local test server, whose address is not known until it
    // runs; other values are used as they are.
    SetTranslationEndpoint(endpoint == u"server" ? server.endpoint() : endpoint);
    // Read before the window exists, so the window's own memory counts towards the 64 MB allowed
    // below.
    const long rssBefore = PeakRssMb();

    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Memo1->setPlainText(source);

    // The event loop must keep turning while the job waits on the service.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Each tick records the time since the last one: a window blocked for 300 ms gives a gap of at
    // least 300 and fails the 250 ms check. The lambda refers to locals declared before ticker,
    // which is therefore destroyed first, even when a failed check returns early.
    connect(&ticker, &QTimer::timeout, this,
            [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    // The wait below is for a return to this count, not to zero, so other running threads do not
    // matter.
    const int before = TMyThread::runningCount();
    sinceTick.start();
    ticker.start();
    QTest::mouseClick(window.TransBtn, Qt::LeftButton);
    // Finding the placeholder here shows that the click returned while the translation was still
    // pending.
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("Translating..."));
    // The QTRY macros run the event loop while they wait, which lets the ticker fire. The status
    // line gets a wait of its own because the thread count may drop before the window has shown
    // the result.
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, 15000);
    QTRY_COMPARE(window.statusLine()->text(), status);
    ticker.stop();

    QCOMPARE(window.Memo2->toPlainText(), translation);
    QVERIFY2(longestGap < 250,
             qPrintable(QStringLiteral("window froze for %1 ms").arg(longestGap)));
#if !defined(LEXORANT_SHADOW_MEMORY)
    // (A sanitizer's shadow memory grows with every page touched, so there the figure says
    // nothing.) A refused reply is never held whole: far less than its 100 MB stays in memory.
    QVERIFY2(PeakRssMb() - rssBefore < 64,
             qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(PeakRssMb() - rssBefore)));
#else
    Q_UNUSED(rssBefore);
#endif
}

// Written out instead of using QTEST_MAIN, so that the windows run under the program's own
// Application, which has to exist before the first widget.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestServiceFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_servicefaults.moc"
