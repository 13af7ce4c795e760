// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/Settings.h"
#include "app/TFrmMain.h"
#include "app/TranslationRoad.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

// Follows a translation from the text in the window's source pane to the result pane and the
// status line, with a loopback server playing the service. A typical test prepares the server's
// replies, points the endpoint at it, shows a window, starts a job and then polls the widgets,
// since jobs end asynchronously. Reply delays fix the order of events and keep passing states
// visible long enough to be seen. Settings, endpoint, cancel flag and running jobs are shared by
// the whole process, so they are reset around each test. The row, length and status text helpers
// are also checked directly.
class TestTranslationRoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void paneRows_data();
    void paneRows();
    void statusTexts_data();
    void statusTexts();

    void typedTextIsTranslated();
    void lastJobToEndWins();
    void failedChunkKeepsEarlierChunks();
    void progressOfLongText();
    void serviceExplainsMissingTranslation();
    void noJobReachesAGoneWindow();

private:
    // A shown main window translating English to Spanish.
    void showWindow(TFrmMain &window);
};

void TestTranslationRoad::init()
{
    // Set before any window is made. Languages 1 and 3 are English and Spanish, as the en|es pair
    // in the request of typedTextIsTranslated() shows.
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    SetRequestsCancelled(false);
}

void TestTranslationRoad::cleanup()
{
    // Jobs are dealt with first, so that none left over from this test goes on into the next; only
    // then are the shared flag and endpoint put back.
    TMyThread::abandonAll(5000);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}

void TestTranslationRoad::showWindow(TFrmMain &window)
{
    window.show();
    // The panes need their real width before rows are counted, because a wrapped line makes more
    // than one row.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestTranslationRoad::paneRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << QStringList() << 0;
    QTest::newRow("one line") << QStringLiteral("Hello") << QStringList{QStringLiteral("Hello")}
                              << 5;
    // A break counts as two characters, like the CR LF sent in a request: 1 + 2 + 1 + 2 = 6. The
    // final break also opens a third, empty row.
    QTest::newRow("line breaks count two")
        << QStringLiteral("a\nb\n") << QStringList{"a", "b", ""} << 6;
    // U+2028 starts a new row without starting a new paragraph, and counts two like any other
    // break: 1 + 2 + 1 = 4.
    QTest::newRow("forced break inside a paragraph")
        << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") << QStringList{"a", "b"} << 4;
}

void TestTranslationRoad::paneRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(int, length);
    TFrmMain window;
    showWindow(window);
    window.Memo1->setPlainText(text);
    QCOMPARE(PaneRows(window.Memo1), rows);
    QCOMPARE(PaneTextLength(window.Memo1), length);
}

void TestTranslationRoad::statusTexts_data()
{
    QTest::addColumn<JobResult>("result");
    QTest::addColumn<QString>("status");
    const QString refused = QStringLiteral("could not connect to 127.0.0.1:2738");
    QTest::newRow("complete") << JobResult{QStringLiteral("Hola"), true, {}, 1, 1} << QString();
    // The fourth value is the number of chunks finished, so the one that failed is the next: 2 + 1
    // = 3.
    QTest::newRow("third of seven failed")
        << JobResult{QStringLiteral("a b"), false, refused, 2, 7}
        << QStringLiteral("Translation incomplete: could not connect to 127.0.0.1:2738 "
                          "(chunk 3 of 7)");
    // With a single chunk the text names no chunk number.
    QTest::newRow("one chunk failed")
        << JobResult{QString(), false, refused, 0, 1}
        << QStringLiteral("Translation failed: could not connect to 127.0.0.1:2738");
}

void TestTranslationRoad::statusTexts()
{
    QFETCH(JobResult, result);
    QFETCH(QString, status);
    QCOMPARE(FinishedStatusText(result), status);
    QCOMPARE(ProgressStatusText(QStringLiteral("Translating..."), 3, 7),
             QStringLiteral("Translating... 3/7"));
    // A job of one chunk shows no progress at all.
    QCOMPARE(ProgressStatusText(QStringLiteral("Translating..."), 0, 1), QString());
}

void TestTranslationRoad::typedTextIsTranslated()
{
    TestHttpServer server;
    TestReply reply = TestReply::translation(QStringLiteral("Hola<br>mundo #39;ok#39;<br>"));
    // The delay keeps the job running while the placeholder is checked below.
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

    // On the way to the pane each <br> becomes a line break and #39; an apostrophe.
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("Hola\nmundo 'ok'\n"));
    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    // Each row, the last one too, is sent with <br> and CR LF after it. In the encoded query a
    // blank is a plus sign, a quote %22 and the bar between the languages %7C.
    QCOMPARE(requests[0].target,
             QByteArray("/ajax/services/language/translate?v=1.0&q=Hello%3Cbr%3E%0D%0Aworld+"
                        "%22ok%22%3Cbr%3E%0D%0A&langpair=en%7Ces"));
    QCOMPARE(window.Memo2->verticalScrollBar()->value(), 0);
    QVERIFY(window.statusLine()->text().isEmpty());
}

void TestTranslationRoad::lastJobToEndWins()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &request) {
        // The first job's answer comes late, after the second job's.
        TestReply reply =
            TestReply::translation(request.param("q").startsWith("uno") ? QStringLiteral("first")
                                                                        : QStringLiteral("second"));
        // The jobs overlap: the first is still waiting its 600 ms when the second is answered
        // after 50. The text is matched by its start because the row ending follows it.
        reply.delayMs = request.param("q").startsWith("uno") ? 600 : 50;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    // Picker positions count from 0, so 2 and 0 are Spanish and English, the languages the
    // settings number 3 and 1.
    window.LangComboBox1->setCurrentIndex(2);
    window.LangComboBox2->setCurrentIndex(0);
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    window.Memo1->setPlainText(QStringLiteral("dos"));
    window.TransBtnClick();

    // The order of these two waits is the point: the newer result appears first and is then
    // replaced by the older job's, which is not dropped for being older.
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("first"));
    QCOMPARE(server.requests().size(), 2);
    // Both jobs were started with the same pickers, so it does not matter which request arrived
    // first.
    QCOMPARE(server.requests()[0].param("langpair"), QStringLiteral("es|en"));
}

void TestTranslationRoad::failedChunkKeepsEarlierChunks()
{
    TestHttpServer server;
    server.enqueue(TestReply::translation(QStringLiteral("primero<br>")));
    // The second chunk's connection is reset, after the first chunk has been translated.
    server.enqueue(TestReply::ofKind(TestReply::Kind::Reset));
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    // Three rows of 120 characters (narrow ones, so that no row wraps): one chunk each.
    const QString line = QString(120, QLatin1Char('i'));
    window.Memo1->setPlainText(line + '\n' + line + '\n' + line);
    // The chunk numbers expected below hold only if no line has wrapped.
    QCOMPARE(PaneRows(window.Memo1).size(), 3);

    window.TransBtnClick();
    // Waits past the empty line and the progress texts. "Translation incomplete" ends the wait,
    // since it does not start with "Translating".
    QTRY_VERIFY(!window.statusLine()->text().isEmpty() &&
                !window.statusLine()->text().startsWith(QStringLiteral("Translating")));
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("primero\n"));
    QVERIFY2(window.statusLine()->text().startsWith(QStringLiteral("Translation incomplete: ")),
             qPrintable(window.statusLine()->text()));
    QVERIFY(window.statusLine()->text().endsWith(QStringLiteral("(chunk 2 of 3)")));
    // The job stops at the failed chunk: the third row is never sent and the second is not tried
    // again.
    QCOMPARE(server.requests().size(), 2);

    // The next job clears the line.
    server.setHandler([](const TestRequest &) { return TestReply::translation("ok"); });
    window.Memo1->setPlainText(QStringLiteral("short"));
    window.TransBtnClick();
    // Compared without waiting: the old failure must be gone as soon as the click handler returns,
    // before the new answer is in.
    QCOMPARE(window.statusLine()->text(), QString());
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("ok"));
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::progressOfLongText()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &) {
        TestReply reply = TestReply::translation(QStringLiteral("z<br>"));
        // Each chunk takes at least 150 ms, which gives the polling below time to catch both 1/3
        // and 2/3.
        reply.delayMs = 150;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    const QString line = QString(120, QLatin1Char('i'));
    window.Memo1->setPlainText(line + '\n' + line + '\n' + line);
    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 1/3"));
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 2/3"));
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("z\nz\nz\n"));
    // No wait here: once the whole text is seen, the progress must already be cleared.
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::serviceExplainsMissingTranslation()
{
    TestHttpServer server;
    // The service refuses with status 400 and gives its reason in responseDetails; that reason,
    // not the bare status, has to reach the user.
    server.enqueue(TestReply::json(R"({"responseData": null, "responseDetails": )"
                                   R"("no installed pair or chain from en to ar", )"
                                   R"("responseStatus": 400})",
                                   400));
    // A reply with an empty translation and no reason is a translation, not a failure.
    server.enqueue(
        TestReply::json(R"({"responseData": {"translatedText": ""}, "responseDetails": null})"));
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.LangComboBox2->setCurrentIndex(11);
    window.Memo1->setPlainText(QStringLiteral("Hello"));

    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(),
                 QStringLiteral("Translation failed: no installed pair or chain from en to ar"));
    // The placeholder must not stay behind after a failure.
    QCOMPARE(window.Memo2->toPlainText(), QString());

    window.TransBtnClick();
    // The pane is empty after the first failure already, so an empty pane proves something only
    // once the second request has arrived.
    QTRY_COMPARE(server.requests().size(), 2);
    QTRY_VERIFY(window.Memo2->toPlainText().isEmpty());
    // An empty line tells this empty result from the failure before it.
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::noJobReachesAGoneWindow()
{
    TestHttpServer server;
    TestReply reply = TestReply::translation(QStringLiteral("late"));
    // Long enough for the window to be destroyed while the answer is still on its way.
    reply.delayMs = 300;
    server.enqueue(reply);
    SetTranslationEndpoint(server.endpoint());
    {
        TFrmMain window;
        showWindow(window);
        window.Memo1->setPlainText(QStringLiteral("text"));
        window.TransBtnClick();
        // The request must have reached the server before the window goes; otherwise the job might
        // not be under way yet.
        QVERIFY(server.waitForRequests(1, 5000));
    }
    // The job ends with nobody to deliver to; nothing crashes.
    QTRY_COMPARE_WITH_TIMEOUT(TMyThread::runningCount(), 0, 5000);
    // Runs the event loop a little longer, so that a delivery still queued for the destroyed
    // window would be carried out within this test.
    QTest::qWait(50);
}

int main(int argc, char *argv[])
{
    // The windows are widgets and need the application object, which therefore outlives the test
    // object.
    Application app(argc, argv);
    TestTranslationRoad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translationroad.moc"
