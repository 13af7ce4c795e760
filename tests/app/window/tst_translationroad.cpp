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

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QtTest>

#include <memory>

class TestTranslationRoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void paneRows_data();
    void paneRows();
    void snapshotRowsMatchThePane_data();
    void snapshotRowsMatchThePane();
    void statusTexts_data();
    void statusTexts();

    void typedTextIsTranslated();
    void lastJobToEndWins();
    void longTranslationEndingFirstStaysBehind();
    void failedChunkKeepsEarlierChunks();
    void progressOfLongText();
    void serviceExplainsMissingTranslation();
    void noJobReachesAGoneWindow();
    void longTextArrivesWhole();

private:
    // A shown main window translating English to Spanish.
    void showWindow(TFrmMain &window);
};

void TestTranslationRoad::init()
{
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    SetRequestsCancelled(false);
}

void TestTranslationRoad::cleanup()
{
    TMyThread::abandonAll(5000);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}

void TestTranslationRoad::showWindow(TFrmMain &window)
{
    window.show();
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
    QTest::newRow("line breaks count two")
        << QStringLiteral("a\nb\n") << QStringList{"a", "b", ""} << 6;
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

void TestTranslationRoad::snapshotRowsMatchThePane_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("source"); // LanguageIndex of the source picker: its reading order
    QTest::addColumn<int>("pixelSize");
    QStringList words;
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral("word%1").arg(i * 7 % 13);
    const QString paragraph = words.join(u' ');
    const QString hebrew = QString::fromUtf8("שלום עולם ").repeated(60);
    QTest::newRow("wrapped paragraphs") << paragraph + u'\n' + paragraph << 1 << 0;
    QTest::newRow("a word wider than the pane") << QString(700, u'x') << 1 << 0;
    QTest::newRow("right to left") << hebrew << 14 << 0;
    QTest::newRow("tabs, no-break spaces, forced breaks")
        << QStringLiteral("a\tb") + QChar(0x00A0) + paragraph + QChar(0x2028) + QStringLiteral("c")
        << 1 << 0;
    QTest::newRow("ideographs") << QString::fromUtf8("漢字かな交じり文").repeated(80) << 1 << 0;
    QTest::newRow("empty lines and a last line break") << QStringLiteral("\n\nend\n") << 1 << 0;
    QTest::newRow("a large font") << paragraph << 1 << 30;
}

void TestTranslationRoad::snapshotRowsMatchThePane()
{
    QFETCH(QString, text);
    QFETCH(int, source);
    QFETCH(int, pixelSize);
    TFrmMain window;
    showWindow(window);
    if (pixelSize > 0) {
        QFont font = window.Memo1->font();
        font.setPixelSize(pixelSize);
        window.Memo1->setFont(font);
    }
    window.LangComboBox1->setCurrentIndex(source - 1);
    window.LangComboBox1Change();
    window.Memo1->setPlainText(text);
    const QStringList rows = PaneRows(window.Memo1);
    // Laid out on another thread, as the road does it.
    const PaneSnapshot snapshot = SnapshotPane(window.Memo1);
    QStringList snapshotRows;
    int length = -1;
    std::unique_ptr<QThread> helper(QThread::create([&] {
        snapshotRows = SnapshotRows(snapshot);
        length = SnapshotTextLength(snapshot);
    }));
    helper->start();
    QVERIFY(helper->wait(10000));
    QCOMPARE(snapshotRows, rows);
    QCOMPARE(length, PaneTextLength(window.Memo1));
    if (text.size() > 500)
        QVERIFY(rows.size() > text.count(u'\n') + 2); // the pane does wrap this text
}

void TestTranslationRoad::statusTexts_data()
{
    QTest::addColumn<JobResult>("result");
    QTest::addColumn<QString>("status");
    const QString refused = QStringLiteral("could not connect to 127.0.0.1:2738");
    QTest::newRow("complete") << JobResult{QStringLiteral("Hola"), true, {}, 1, 1} << QString();
    QTest::newRow("third of seven failed")
        << JobResult{QStringLiteral("a b"), false, refused, 2, 7}
        << QStringLiteral("Translation incomplete: could not connect to 127.0.0.1:2738 "
                          "(chunk 3 of 7)");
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

void TestTranslationRoad::lastJobToEndWins()
{
    TestHttpServer server;
    server.setHandler([](const TestRequest &request) {
        // The first job's answer comes late, after the second job's.
        TestReply reply =
            TestReply::translation(request.param("q").startsWith("uno") ? QStringLiteral("first")
                                                                        : QStringLiteral("second"));
        reply.delayMs = request.param("q").startsWith("uno") ? 600 : 50;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    window.LangComboBox1->setCurrentIndex(2);
    window.LangComboBox2->setCurrentIndex(0);
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    window.Memo1->setPlainText(QStringLiteral("dos"));
    window.TransBtnClick();

    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("first"));
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests()[0].param("langpair"), QStringLiteral("es|en"));
}

void TestTranslationRoad::longTranslationEndingFirstStaysBehind()
{
    // The first job's translation is long enough to be built off the UI thread, in lines so many
    // that building it takes a while; the second job's short one goes in at once.
    const QString longText = QStringLiteral("first\n").repeated(200000);
    TestHttpServer server;
    server.setHandler([&longText](const TestRequest &request) {
        const bool first = request.param("q").startsWith("uno");
        TestReply reply = TestReply::translation(first ? longText : QStringLiteral("second"));
        reply.delayMs = first ? 0 : 1500;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    const int before = TMyThread::runningCount();
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    window.Memo1->setPlainText(QStringLiteral("dos"));
    window.TransBtnClick();
    // Both jobs end, the long one first, before the window sees either ending.
    QElapsedTimer waited;
    waited.start();
    while (TMyThread::runningCount() > before && waited.elapsed() < 20000)
        QThread::msleep(5);
    QCOMPARE(TMyThread::runningCount(), before);

    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));
    QTest::qWait(1500); // time enough to build the long one
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("second"));

    // Alone, the long translation does reach the pane, and its view starts at its top.
    window.Memo1->setPlainText(QStringLiteral("uno"));
    window.TransBtnClick();
    QTRY_COMPARE_WITH_TIMEOUT(window.Memo2->document()->characterCount(), longText.size() + 1,
                              10000);
    QCOMPARE(window.Memo2->toPlainText(), longText);
    QCOMPARE(window.Memo2->textCursor().position(), 0);
}

void TestTranslationRoad::failedChunkKeepsEarlierChunks()
{
    TestHttpServer server;
    server.enqueue(TestReply::translation(QStringLiteral("primero<br>")));
    server.enqueue(TestReply::ofKind(TestReply::Kind::Reset));
    SetTranslationEndpoint(server.endpoint());
    TFrmMain window;
    showWindow(window);
    // Three rows of 120 characters (narrow ones, so that no row wraps): one chunk each.
    const QString line = QString(120, QLatin1Char('i'));
    window.Memo1->setPlainText(line + '\n' + line + '\n' + line);
    QCOMPARE(PaneRows(window.Memo1).size(), 3);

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
    const QString line = QString(120, QLatin1Char('i'));
    window.Memo1->setPlainText(line + '\n' + line + '\n' + line);
    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 1/3"));
    QTRY_COMPARE(window.statusLine()->text(), QStringLiteral("Translating... 2/3"));
    QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("z\nz\nz\n"));
    QCOMPARE(window.statusLine()->text(), QString());
}

void TestTranslationRoad::serviceExplainsMissingTranslation()
{
    TestHttpServer server;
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
    QTRY_COMPARE(
        window.statusLine()->text(),
        QStringLiteral("Translation failed: no installed pair or chain from English to Arabic"));
    QCOMPARE(window.Memo2->toPlainText(), QString());

    window.TransBtnClick();
    QTRY_COMPARE(server.requests().size(), 2);
    QTRY_VERIFY(window.Memo2->toPlainText().isEmpty());
    QCOMPARE(window.statusLine()->text(), QString());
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
