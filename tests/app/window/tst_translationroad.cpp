// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "app/window/TranslationRoad.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"
#include "tests/support/WindowJobFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const QString Issue12Paragraph = QStringLiteral(
    "The licenses for most software and other practical works are designed to take away your "
    "freedom to share and change the works. By contrast, our General Public License is intended "
    "to guarantee your freedom to share and change all versions of a program, to make sure it "
    "remains free software for all its users.");

// Makes server answer as Lexorant's own service does about itself: its capabilities, and 202 to
// a warm-up.
void ActAsLexorantService(TestHttpServer &server)
{
    server.setProbeHandler([](const TestRequest &request) {
        if (request.target.startsWith("/warm"))
            return TestReply::json(R"({"responseStatus": 202, "responseDetails": "starting"})",
                                   202);
        return TestReply::json(R"({"service": "lexorant", "version": 1, "maxChars": 20000, )"
                               R"("formats": ["text", "html"]})");
    });
}

// Three lines of 120 characters: a classic peer takes each as a chunk of its own.
QString ThreeClassicChunks()
{
    const QString line(120, QLatin1Char('i'));
    return line + '\n' + line + '\n' + line;
}

// A plain-text translation that keeps every line break and blank where it is: each word
// upper-cased.
TestReply UpperCasePlain(const TestRequest &request)
{
    return TestReply::translation(request.param("q").toUpper());
}

} // namespace

class TestTranslationRoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sourceLines_data();
    void sourceLines();
    void statusTexts_data();
    void statusTexts();

    void typedTextIsTranslated();
    void sameTranslationInAnyWidth_data();
    void sameTranslationInAnyWidth();
    void hardWrappedTextKeepsItsLineBreaks();
    void localServiceTakesLargeChunksAtOnce();
    void newestPressWins();
    void languageIntoItselfIsTheNewestPress_data();
    void languageIntoItselfIsTheNewestPress();
    void pressWaitsWhileTheServiceStarts();
    void stopKeepsThePartTranslated_data();
    void stopKeepsThePartTranslated();
    void failedChunkKeepsEarlierChunks();
    void progressOfLongText();
    void replyWithoutTranslationFails_data();
    void replyWithoutTranslationFails();
    void pairIsWarmedWithoutAWord();
    void noJobReachesAGoneWindow();
    void longTextArrivesWhole();

private:
    // A shown main window translating English to Spanish.
    void showWindow(TFrmMain &window);

    std::unique_ptr<QTemporaryDir> m_config;
};

void TestTranslationRoad::init()
{
    m_config = PrepareWindowJobs();
    ForgetServiceProfiles();
}

void TestTranslationRoad::cleanup()
{
    EndWindowJobs();
    ForgetServiceProfiles();
    m_config.reset();
}

void TestTranslationRoad::showWindow(TFrmMain &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestTranslationRoad::sourceLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("length");
    const QChar paragraph(0x2029);
    const QChar forced(0x2028);
    QTest::newRow("empty") << QString() << QStringList{QString()} << 0;
    QTest::newRow("one line") << QStringLiteral("Hello") << QStringList{"Hello"} << 5;
    QTest::newRow("paragraphs of a pane")
        << QStringLiteral("a") + paragraph + QStringLiteral("b") + paragraph
        << QStringList{"a", "b", ""} << 6;
    QTest::newRow("forced break inside a paragraph")
        << QStringLiteral("a") + forced + QStringLiteral("b") << QStringList{"a", "b"} << 4;
    QTest::newRow("LF, CR LF and CR")
        << QStringLiteral("a\nb\r\nc\rd") << QStringList{"a", "b", "c", "d"} << 10;
    QTest::newRow("no-break space and tab stay")
        << QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("\tb")
        << QStringList{QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("\tb")} << 4;
}

void TestTranslationRoad::sourceLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, length);
    QCOMPARE(SourceLines(text), lines);
    QCOMPARE(SourceTextLength(text), length);
    // A job's input gets the same lines and length, worked out on the job's thread.
    JobInput input = JobInputForText(text, QStringLiteral("en"), QStringLiteral("es"));
    TakeLines(input);
    QCOMPARE(input.lines, lines);
    QCOMPARE(input.textLength, length);
    QVERIFY(!input.linesSource);
}

void TestTranslationRoad::statusTexts_data()
{
    QTest::addColumn<JobResult>("result");
    QTest::addColumn<QString>("status");
    const QString refused = QStringLiteral("could not connect to 127.0.0.1:2738");
    const QString stopped = QStringLiteral("the translation was stopped");
    QTest::newRow("complete") << JobResult{QStringLiteral("Hola"), true, {}, 1, 1, false}
                              << QString();
    QTest::newRow("third of seven failed")
        << JobResult{QStringLiteral("a b"), false, refused, 2, 7, false}
        << QStringLiteral("Translation incomplete: could not connect to 127.0.0.1:2738 "
                          "(chunk 3 of 7)");
    QTest::newRow("one chunk failed")
        << JobResult{QString(), false, refused, 0, 1, false}
        << QStringLiteral("Translation failed: could not connect to 127.0.0.1:2738");
    QTest::newRow("stopped after two of seven")
        << JobResult{QStringLiteral("a b"), false, stopped, 2, 7, true}
        << QStringLiteral("Translation stopped: 2 of 7 parts translated");
    QTest::newRow("stopped at once")
        << JobResult{QString(), false, stopped, 0, 1, true}
        << QStringLiteral("Translation stopped before any part was translated");
}

void TestTranslationRoad::statusTexts()
{
    QFETCH(JobResult, result);
    QFETCH(QString, status);
    QCOMPARE(FinishedStatusText(result), status);
    QCOMPARE(ProgressStatusText(QStringLiteral("Translating..."), 3, 7),
             QStringLiteral("Translating... 3/7"));
    QCOMPARE(ProgressStatusText(QStringLiteral("Translating..."), 0, 1), QString());
}

void TestTranslationRoad::typedTextIsTranslated()
{
    TestHttpServer server;
    TestReply reply = TestReply::translation(QStringLiteral("Hola<br>mundo #39;ok#39;<br>"));
    reply.delayMs = 300;
    server.enqueue(reply);
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    QTest::keyClicks(window.Memo1, QStringLiteral("Hello"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QTest::keyClicks(window.Memo1, QStringLiteral("world \"ok\""));

    QTest::mouseClick(window.TransBtn, Qt::LeftButton);
    // While the job runs: the placeholder, caret at its start.
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("Translating..."));
    QCOMPARE(window.Memo2->textCursor().position(), 0);

    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("Hola\nmundo 'ok'\n"));
    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].target,
             QByteArray("/ajax/services/language/translate?v=1.0&q=Hello%3Cbr%3E%0D%0Aworld+"
                        "%22ok%22%3Cbr%3E%0D%0A&langpair=en%7Ces"));
    QCOMPARE(window.Memo2->verticalScrollBar()->value(), 0);
    QVERIFY(window.statusLine()->text().isEmpty());
}

void TestTranslationRoad::sameTranslationInAnyWidth_data()
{
    QTest::addColumn<bool>("lexorant");
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("Lexorant's own service") << true << QByteArray("POST");
    QTest::newRow("classic peer") << false << QByteArray("GET");
}

// The paragraph typed as one line is one line to the service and one line back, however narrow
// or wide the window is: the pane's wrapping plays no part.
void TestTranslationRoad::sameTranslationInAnyWidth()
{
    QFETCH(bool, lexorant);
    QFETCH(QByteArray, method);
    TestHttpServer server;
    if (lexorant)
        ActAsLexorantService(server);
    server.setHandler([](const TestRequest &request) {
        QString text = request.param("q").toUpper();
        // A classic peer answers the line mark as it came.
        return TestReply::translation(
            text.replace(QLatin1String("<BR>\r\n"), QLatin1String("<br>")));
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.Memo1->setPlainText(Issue12Paragraph);

    QStringList shown;
    QList<int> rows;
    for (const int width : {625, 1200}) {
        window.resize(width, window.height());
        QTRY_COMPARE(window.width(), width);
        QCoreApplication::processEvents();
        rows << window.Memo1->document()->firstBlock().layout()->lineCount();
        window.TransBtnClick();
        QTRY_VERIFY(window.Memo2->toPlainText() != QLatin1String("Translating..."));
        shown << window.Memo2->toPlainText();
    }
    // The second press sends what the first one sent.
    const QList<TestRequest> requests = server.requests();
    QVERIFY(!requests.isEmpty() && requests.size() % 2 == 0);
    const qsizetype half = requests.size() / 2;
    QCOMPARE(requests[0].method, method);
    QCOMPARE(half, lexorant ? 1 : 2); // a classic peer takes the line in pieces of 200
    for (qsizetype i = 0; i < half; ++i) {
        QCOMPARE(requests[half + i].body, requests[i].body);
        QCOMPARE(requests[half + i].target, requests[i].target);
    }
    QCOMPARE(shown[0], shown[1]);
    // The pane did wrap the paragraph, to a number of rows that depends on the width.
    QVERIFY2(rows[0] > rows[1] && rows[1] > 1, qPrintable(QString::number(rows[0])));
    const QString expected =
        lexorant ? Issue12Paragraph.toUpper() : Issue12Paragraph.toUpper() + '\n';
    QCOMPARE(shown[0], expected);
}

// A hard-wrapped paragraph reaches Lexorant's own service as it is, line breaks and all, in one
// plain-text request, and its translation keeps them between the same words.
void TestTranslationRoad::hardWrappedTextKeepsItsLineBreaks()
{
    TestHttpServer server;
    ActAsLexorantService(server);
    server.setHandler(UpperCasePlain);
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    const QString wrapped =
        QStringLiteral("  The licenses for most software and other practical works are designed\n"
                       "to take away your freedom to share and change the works.  By contrast,\n"
                       "our General Public License is intended to guarantee your freedom to\n"
                       "\n"
                       "Use the <br> tag here; Bug #39; is fixed; Write &quot; in HTML\n"
                       "http://example.org/ speaks HTTP/2 ");
    window.Memo1->setPlainText(wrapped);
    window.TransBtnClick();
    QTRY_COMPARE(window.Memo2->toPlainText(), wrapped.toUpper());
    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests[0].param("format"), QStringLiteral("text"));
    QCOMPARE(requests[0].param("langpair"), QStringLiteral("en|es"));
    // What the user typed goes as typed: no line marks, no address protection.
    QCOMPARE(requests[0].param("q"), wrapped);
    QCOMPARE(server.probes().value(0).target, QByteArray("/capabilities"));
}

// A long text goes to Lexorant's own service in chunks of up to 20,000 characters, several of
// them at once, and comes back whole and in order.
void TestTranslationRoad::localServiceTakesLargeChunksAtOnce()
{
    // Each answer leaves 300 ms after its request came in; the requests that came in within
    // 250 ms of each other were under way together.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    int most = 0;
    TestHttpServer server;
    ActAsLexorantService(server);
    server.setHandler([&](const TestRequest &request) {
        const qint64 now = clock.elapsed();
        arrivals << now;
        most = std::max(most, int(std::count_if(arrivals.cbegin(), arrivals.cend(),
                                                [now](qint64 at) { return at > now - 250; })));
        TestReply reply = UpperCasePlain(request);
        reply.delayMs = 300;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    QString text;
    for (int i = 0; text.size() < 150000; ++i)
        text += QStringLiteral("Sentence %1 of a text long enough for several chunks.%2")
                    .arg(i)
                    .arg(i % 7 == 6 ? QStringLiteral("\n\n") : QStringLiteral(" "));
    window.Memo1->setPlainText(text);
    window.TransBtnClick();
    QTRY_COMPARE_WITH_TIMEOUT(window.Memo2->toPlainText(), text.toUpper(), 20000);
    const QList<TestRequest> requests = server.requests();
    QVERIFY2(requests.size() >= 8 && requests.size() <= 12,
             qPrintable(QString::number(requests.size())));
    for (const TestRequest &request : requests) {
        QVERIFY(request.param("q").size() <= 20000);
        // The body goes at once, without waiting for a "100 Continue".
        QCOMPARE(request.header("Expect"), QByteArray());
    }
    QVERIFY2(most >= 2 && most <= 4, qPrintable(QString::number(most)));
    QCOMPARE(window.Memo2->textCursor().position(), 0);
    QCOMPARE(window.statusLine()->text(), QString());
}

// The newest press wins: an older job's request is cancelled at once, and neither its result nor
// its message ever reaches the window.
void TestTranslationRoad::newestPressWins()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &request) {
        // The first job's request gets no answer until the client gives up on it.
        if (request.param("q").startsWith("uno"))
            return TestReply::ofKind(TestReply::Kind::Stall);
        TestReply reply = TestReply::translation(QStringLiteral("second"));
        reply.delayMs = 100;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    const int before = TMyThread::runningCount();
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    QVERIFY(server.waitForRequests(1, 5000));
    window.Memo1->setPlainText(QStringLiteral("dos"));
    QElapsedTimer timer;
    timer.start();
    window.TransBtnClick();

    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));
    // Both jobs are over at once: the stalled request was cancelled, not waited for.
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, 2000);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QTest::qWait(200);
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));
    QCOMPARE(window.statusLine()->text(), QString());
    QCOMPARE(server.requests().size(), 2);
}

void TestTranslationRoad::languageIntoItselfIsTheNewestPress_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short text") << QStringLiteral("Hello\n\nworld");
    // Long enough for the pane's document to be built on a helper thread.
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1 of a text that goes across as it stands").arg(i);
    QTest::newRow("long text") << lines.join(u'\n');
}

// A press for a language into itself copies the text across and is the newest press all the
// same: the older job stops, and its translation never replaces the copy.
void TestTranslationRoad::languageIntoItselfIsTheNewestPress()
{
    QFETCH(QString, text);
    TestHttpServer server;
    server.setHandler([](const TestRequest &) {
        TestReply reply = TestReply::translation(QStringLiteral("primero"));
        reply.delayMs = 500;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    QPushButton *stop = window.findChild<QPushButton *>(QStringLiteral("StopBtn"));
    QVERIFY(stop);
    const int before = TMyThread::runningCount();
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    QVERIFY(server.waitForRequests(1, 5000));
    QVERIFY(stop->isEnabled());

    window.LangComboBox2->setCurrentIndex(0); // English into English
    window.Memo1->setPlainText(text);
    window.TransBtnClick();
    QVERIFY(!stop->isEnabled());
    QTRY_COMPARE(window.Memo2->toPlainText(), text);
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), before, 2000);
    QTest::qWait(100); // what the older job still sent has come in
    QCOMPARE(window.Memo2->toPlainText(), text);
    QCOMPARE(window.Memo2->textCursor().position(), 0);
    QCOMPARE(window.statusLine()->text(), QString());
    QCOMPARE(server.requests().size(), 1);
}

// While the local service is being started a press waits for it instead of failing to reach it:
// it takes the text it had, shows that it is translating, and goes out once the road is
// released. Stop drops a waiting press, and of several the newest is the one that goes.
void TestTranslationRoad::pressWaitsWhileTheServiceStarts()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &request) {
        const QString q = request.param("q");
        return TestReply::translation(q.startsWith("uno")   ? QStringLiteral("one")
                                      : q.startsWith("dos") ? QStringLiteral("two")
                                                            : QStringLiteral("three"));
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    auto *road = window.findChild<TranslationRoad *>();
    QVERIFY(road);
    const QString starting = QStringLiteral("Starting the translation service...");
    const auto translations = [&server] {
        int n = 0;
        for (const TestRequest &request : server.requests())
            n += request.param("q").isEmpty() ? 0 : 1;
        return n;
    };
    road->hold(starting);

    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    QTest::qWait(300);
    QCOMPARE(translations(), 0);
    QCOMPARE(window.statusLine()->text(), starting);
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("Translating..."));
    QVERIFY(road->stopButton()->isEnabled());
    road->stop();
    QCOMPARE(window.Memo2->toPlainText(), QString());
    QVERIFY(!road->stopButton()->isEnabled());
    QCOMPARE(window.statusLine()->text(),
             QStringLiteral("Translation stopped before any part was translated"));

    window.TransBtnClick();
    window.Memo1->setPlainText(QStringLiteral("dos"));
    window.TransBtnClick();
    // Typed after the press: not what the waiting press sends.
    window.Memo1->setPlainText(QStringLiteral("tres"));
    QTest::qWait(100);
    QCOMPARE(translations(), 0);
    road->release();
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("two"));
    QCOMPARE(window.statusLine()->text(), QString());
    QCOMPARE(translations(), 1);
    QVERIFY(!road->stopButton()->isEnabled());
}

void TestTranslationRoad::stopKeepsThePartTranslated_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop button") << "button";
    QTest::newRow("Esc in the source pane") << "source";
    QTest::newRow("Esc in the translation pane") << "target";
}

void TestTranslationRoad::stopKeepsThePartTranslated()
{
    QFETCH(QString, how);
    TestHttpServer server;
    server.enqueue(TestReply::translation(QStringLiteral("primero<br>")));
    server.setHandler(
        [](const TestRequest &) { return TestReply::ofKind(TestReply::Kind::Stall); });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    QPushButton *stop = window.findChild<QPushButton *>(QStringLiteral("StopBtn"));
    QVERIFY(stop);
    QVERIFY(!stop->isEnabled());
    // Next to Translate, and no stop in the focus chain.
    QVERIFY(stop->geometry().right() < window.TransBtn->x());
    QVERIFY(stop->geometry().right() > window.TransBtn->x() - 12);
    QVERIFY(window.statusLine()->geometry().right() < stop->x());
    QCOMPARE(stop->focusPolicy(), Qt::NoFocus);
    window.Memo1->setPlainText(ThreeClassicChunks());
    window.TransBtnClick();
    QVERIFY(server.waitForRequests(2, 5000));
    QVERIFY(stop->isEnabled());

    QElapsedTimer timer;
    timer.start();
    if (how == u"button") {
        QTest::mouseClick(stop, Qt::LeftButton);
    } else {
        QPlainTextEdit *pane = how == u"source" ? window.Memo1 : window.Memo2;
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_Escape);
    }
    QTRY_COMPARE(window.statusLine()->text(),
                 QStringLiteral("Translation stopped: 1 of 3 parts translated"));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("primero\n"));
    QVERIFY(!stop->isEnabled());
    QCOMPARE(server.requests().size(), 2);

    // Translate again still starts a job, whose result wins.
    server.setHandler([](const TestRequest &) { return TestReply::translation("otra vez"); });
    window.Memo1->setPlainText(QStringLiteral("again"));
    window.TransBtnClick();
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("otra vez"));
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::failedChunkKeepsEarlierChunks()
{
    TestHttpServer server;
    server.enqueue(TestReply::translation(QStringLiteral("primero<br>")));
    server.enqueue(TestReply::ofKind(TestReply::Kind::Reset));
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.Memo1->setPlainText(ThreeClassicChunks());

    window.TransBtnClick();
    QTRY_VERIFY(!window.statusLine()->text().isEmpty() &&
                !window.statusLine()->text().startsWith(QStringLiteral("Translating")));
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("primero\n"));
    QVERIFY2(window.statusLine()->text().startsWith(QStringLiteral("Translation incomplete: ")),
             qPrintable(window.statusLine()->text()));
    QVERIFY(window.statusLine()->text().endsWith(QStringLiteral("(chunk 2 of 3)")));
    QCOMPARE(server.requests().size(), 2);

    // The next job clears the line.
    server.setHandler([](const TestRequest &) { return TestReply::translation("ok"); });
    window.Memo1->setPlainText(QStringLiteral("short"));
    window.TransBtnClick();
    QCOMPARE(window.statusLine()->text(), QString());
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("ok"));
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::progressOfLongText()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &) {
        TestReply reply = TestReply::translation(QStringLiteral("z<br>"));
        reply.delayMs = 150;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    QProgressBar *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    window.Memo1->setPlainText(ThreeClassicChunks());
    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 1/3"));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 1);
    // The bar sits in the status line, right of its text.
    QVERIFY(window.statusLine()->geometry().contains(bar->geometry()));
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 2/3"));
    QCOMPARE(bar->value(), 2);
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("z\nz\nz\n"));
    QCOMPARE(window.statusLine()->text(), QString());
    QVERIFY(!bar->isVisible());
}

void TestTranslationRoad::replyWithoutTranslationFails_data()
{
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("status");
    QTest::newRow("the service says why")
        << TestReply::json(R"({"responseData": null, "responseDetails": )"
                           R"("no installed pair or chain from en to ar", "responseStatus": 400})",
                           400)
        << "Translation failed: no installed pair or chain from English to Arabic";
    QTest::newRow("HTTP 500, no reason")
        << TestReply::json(R"({"responseData": null, "responseStatus": 500})", 500)
        << "Translation failed: the translation service sent no translation (HTTP status 500)";
    QTest::newRow("empty translation, no reason")
        << TestReply::json(R"({"responseData": {"translatedText": ""}, "responseDetails": null})")
        << "Translation failed: the translation service sent no translation (HTTP status 200)";
}

// A reply that holds no translation of a text that is not empty is a failure, never an empty
// translation.
void TestTranslationRoad::replyWithoutTranslationFails()
{
    QFETCH(TestReply, reply);
    QFETCH(QString, status);
    TestHttpServer server;
    server.enqueue(reply);
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.LangComboBox2->setCurrentIndex(11);
    window.Memo1->setPlainText(QStringLiteral("Hello"));
    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(), status);
    QCOMPARE(window.Memo2->toPlainText(), QString());
}

// Opening the window and each change of the pair ask Lexorant's own service to get the pair
// ready, in the background and with nothing shown; a classic peer is never asked.
void TestTranslationRoad::pairIsWarmedWithoutAWord()
{
    for (const bool lexorant : {true, false}) {
        TestHttpServer server;
        if (lexorant)
            ActAsLexorantService(server);
        SetTranslationEndpoint(server.endpoint());
        TFrmMain window;
        showWindow(window);
        auto warmed = [&server] {
            QStringList pairs;
            for (const TestRequest &probe : server.probes()) {
                if (probe.target.startsWith("/warm"))
                    pairs << probe.param("langpair");
            }
            return pairs;
        };
        if (!lexorant) {
            QTRY_VERIFY(!server.probes().isEmpty());
            QTest::qWait(500);
            QCOMPARE(warmed(), QStringList());
            continue;
        }
        QTRY_COMPARE(warmed(), QStringList{"en|es"});
        QCOMPARE(window.Memo2->toPlainText(), QString());
        QCOMPARE(window.statusLine()->text(), QString());
        // The user picks another target, then swaps the pair.
        window.LangComboBox2->setCurrentIndex(1);
        QTRY_COMPARE(warmed(), (QStringList{"en|es", "en|fr"}));
        window.ExchangeBtnClick();
        QTRY_COMPARE(warmed(), (QStringList{"en|es", "en|fr", "fr|en"}));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(window.statusLine()->text(), QString());
        // The service was asked who it is once.
        int capabilities = 0;
        for (const TestRequest &probe : server.probes())
            capabilities += probe.target == "/capabilities";
        QCOMPARE(capabilities, 1);
    }
}

void TestTranslationRoad::noJobReachesAGoneWindow()
{
    TestHttpServer server;
    TestReply reply = TestReply::translation(QStringLiteral("late"));
    reply.delayMs = 300;
    server.enqueue(reply);
    SetTranslationEndpoint(server.endpoint());
    {
        TFrmMain window;
        showWindow(window);
        window.Memo1->setPlainText(QStringLiteral("text"));
        window.TransBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 5000);
    }
    // The job ends with nobody to deliver to; nothing crashes.
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), 0, 5000);
    QTest::qWait(50);
}

void TestTranslationRoad::longTextArrivesWhole()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &request) {
        QString q = request.param("q");
        return TestReply::translation(q.replace(QStringLiteral("line"), QStringLiteral("fila")));
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.LangComboBox2->setCurrentIndex(11); // Arabic: the pane reads right to left
    window.LangComboBox2Change();
    QStringList lines;
    QString expected;
    for (int i = 0; i < 300; ++i) {
        lines << QStringLiteral("line %1 of a text long enough to need many chunks").arg(i);
        // Each line comes back with its "<br>" and line break, both made line breaks.
        expected += QString(lines.last()).replace(QStringLiteral("line"), QStringLiteral("fila")) +
                    QStringLiteral("\n\n");
    }
    window.Memo1->setPlainText(lines.join(u'\n'));
    window.Memo2->setPlainText(QStringLiteral("typed before"));

    window.TransBtnClick();
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("Translating..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.Memo2->toPlainText(), expected, 20000);
    QVERIFY(server.requests().size() > 50);
    QCOMPARE(window.statusLine()->text(), QString());
    QCOMPARE(window.Memo2->textCursor().position(), 0);
    QCOMPARE(window.Memo2->verticalScrollBar()->value(), 0);
    QCOMPARE(window.Memo2->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    // The translation replaced the pane's text: nothing to undo, and the pane still edits.
    QVERIFY(!window.Memo2->document()->isUndoAvailable());
    QTest::keyClick(window.Memo2, Qt::Key_X);
    QVERIFY(window.Memo2->toPlainText().startsWith(u'x'));
    window.Memo2->undo();
    QCOMPARE(window.Memo2->toPlainText(), expected);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestTranslationRoad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translationroad.moc"
