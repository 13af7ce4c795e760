// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/ServiceClient.h"
#include "translate/TranslationJob.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace {

// Checks the translation job from its helper functions up to whole runs. The early tests call the
// line, chunk and marker helpers directly; the later ones pass lines to RunTranslationJob() with a
// fake or hand-written request function, then compare what was sent, the joined text and the
// counts in JobResult. Two modes are covered: the classic one, which marks line ends with "<br>"
// and cleans the answers, and the plain one, which sends the text as it stands, several chunks at
// once. Tables in the _data slots hold the cases, and the concurrent tests share atomics between
// the request function and the test body.
const QString CrLf = QStringLiteral("\r\n");

// The length is that of the whole result: start counts towards it and fill only makes up the rest,
// so Line(u'.', 100, "see ") has 96 dots.
QString Line(QChar fill, int length, const QString &start = QString())
{
    return start + QString(length - start.size(), fill);
}

// Length of the text the lines make, line breaks counting two.
int TextLength(const QStringList &lines)
{
    int length = 0;
    for (const QString &line : lines) {
        length += int(line.size());
    }
    // {"Hello", "world"} gives 5 + 5 + 2 = 12. The empty list is handled apart, since the formula
    // would give -2 for it.
    return lines.isEmpty() ? 0 : length + 2 * (int(lines.size()) - 1);
}

// A negative textLength means "work it out from the lines"; an explicit 0 is kept as 0.
JobInput Input(const QStringList &lines, int textLength = -1)
{
    JobInput input;
    input.lines = lines;
    input.textLength = textLength < 0 ? TextLength(lines) : textLength;
    input.sourceCode = QStringLiteral("en");
    input.targetCode = QStringLiteral("fr");
    return input;
}

// A service that records what it is sent (in the order it comes in) and answers through answer
// (the text itself by default). Safe for a job that sends several requests at once.
struct FakeService
{
    QStringList sent;
    std::function<QString(const QString &)> answer = [](const QString &text) { return text; };
    // Guards sent and also the call of answer, so an answer function may read sent without a lock
    // of its own. It also makes the answers run one at a time, so a test that measures overlap
    // needs its own request function.
    std::mutex mutex;

    // The returned function holds a pointer to this object, so the service must outlive the job
    // that uses it.
    RequestFn fn()
    {
        return [this](const QString &text, const QString &source, const QString &target) {
            // The codes are those that Input() sets. A mismatch throws, so it shows up as a job
            // that is not complete.
            if (source != QLatin1String("en") || target != QLatin1String("fr")) {
                throw TranslationError(QStringLiteral("wrong codes"));
            }
            const std::lock_guard lock(mutex);
            // Recorded before answer runs, so answer already finds its own request counted in
            // sent.
            sent.append(text);
            return answer(text);
        };
    }
};

// Declared here because tests above its definition use it. The default arguments belong to this
// declaration and may not be repeated at the definition.
ServiceProfile PlainProfile(int maxChars = 1000, int inFlight = 4);

} // namespace

class TestTranslationJob : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests. A slot named like another plus "_data" fills the
    // table first, and its partner then runs once for each row.
    void nextChunkEnd_data();
    void nextChunkEnd();
    void chunkText();
    void nextPieceEnd_data();
    void nextPieceEnd();
    void protectChunk_data();
    void protectChunk();
    void turnMarkersBack();
    void finishTranslation_data();
    void finishTranslation();

    void requests_data();
    void requests();
    void answersAreCleaned();
    void longLineRejoins_data();
    void longLineRejoins();
    void failureKeepsPartialResult();
    void shortTextFailureGivesEmptyResult();
    void reportsProgress();
    void largeTextTakesLinearTime();

    void plainChunks_data();
    void plainChunks();
    void plainJobKeepsTheTextAsTyped();
    void plainJobRunsChunksAtOnce();
    void stopKeepsThePrefix_data();
    void stopKeepsThePrefix();
    void failureEndsTheJobInOrder();
    void answerFarLongerThanItsTextFails();
};

void TestTranslationJob::nextChunkEnd_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const QString hundred = Line(u'a', 100);
    // 100 + 100 reaches the limit of 200 exactly and a third line would make 300, so the end,
    // which is exclusive, is 2.
    QTest::newRow("two of three lines of 100") << QStringList{hundred, hundred, hundred} << 0 << 2;
    QTest::newRow("last line of three") << QStringList{hundred, hundred, hundred} << 2 << 3;
    // 199 + 1 = 200 still fits, which shows that neither the line breaks nor the marks added later
    // count towards the limit.
    QTest::newRow("exactly 200") << QStringList{Line(u'a', 199), "b", "c"} << 0 << 2;
    // An end equal to the start means that not even the first line fits; such a line has to be cut
    // into pieces instead.
    QTest::newRow("line of 201 alone gives the start")
        << QStringList{"x", Line(u'a', 201)} << 1 << 1;
    QStringList empties(150, QString());
    empties.append(Line(u'a', 150));
    empties.append(Line(u'b', 51));
    QTest::newRow("empty lines cost nothing") << empties << 0 << 151;
    QTest::newRow("start at the end") << QStringList{"a"} << 1 << 1;
}

void TestTranslationJob::nextChunkEnd()
{
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(int, end);
    QCOMPARE(NextChunkEnd(lines, start, int(lines.size())), end);
}

void TestTranslationJob::chunkText()
{
    const QString text = ChunkText({"a", "b", "c"}, 0, 2);
    // Every line gets its mark and break, the last one too: 2 x (1 + 6) = 14 characters. The range
    // is half open, so an empty one gives an empty text.
    QCOMPARE(text, QStringLiteral("a<br>\r\nb<br>\r\n"));
    QCOMPARE(text.size(), 14);
    QCOMPARE(ChunkText({"a", "b", "c"}, 2, 3), QStringLiteral("c<br>\r\n"));
    QCOMPARE(ChunkText({"a"}, 0, 0), QString());
}

void TestTranslationJob::nextPieceEnd_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // One character to the reader but two UTF-16 units in a QString, which is what the positions
    // below count.
    const QString smile = QString::fromUtf8("😀");
    QTest::newRow("rest fits") << Line(u'a', 450) << 400 << 450;
    QTest::newRow("no space: cut at the limit") << Line(u'a', 450) << 0 << 200;
    QTest::newRow("no space from a later start") << Line(u'a', 450) << 200 << 400;
    // The blanks stand at 150 and 181. The later one is taken and the piece ends before it, so the
    // blank itself is left out of the piece.
    QTest::newRow("last space in reach")
        << QString(Line(u'a', 150) + " " + Line(u'b', 30) + " " + Line(u'c', 100)) << 0 << 181;
    // The blank at index 200 lies just past a full piece, so the 200 letters go whole.
    QTest::newRow("space right after the limit")
        << QString(Line(u'a', 200) + " " + Line(u'b', 10)) << 0 << 200;
    // Cutting at the blank at index 0 would give an empty piece and no progress, so the limit
    // decides.
    QTest::newRow("a leading space does not count") << QString(" " + Line(u'a', 300)) << 0 << 200;
    // The pair takes units 199 and 200. A cut at 200 would part them, so the piece ends one unit
    // earlier.
    QTest::newRow("surrogate pair at the cut")
        << QString(Line(u'a', 199) + smile + Line(u'b', 50)) << 0 << 199;
    // Here the pair takes units 198 and 199, so the cut at 200 falls behind it and needs no shift.
    QTest::newRow("surrogate pair before the cut")
        << QString(Line(u'a', 198) + smile + Line(u'b', 50)) << 0 << 200;
}

void TestTranslationJob::nextPieceEnd()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, end);
    QCOMPARE(NextPieceEnd(line, start), end);
}

void TestTranslationJob::protectChunk_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("sent");
    // Only a chunk that begins with "http" in exactly this case is changed, but then each "http"
    // in it, in any case, becomes "tavrelhttp".
    QTest::newRow("address first") << "http://a.example<br>\r\n"
                                   << "tavrelhttp://a.example<br>\r\n";
    QTest::newRow("every case later") << "http://a HTTP://b Http hTtP"
                                      << "tavrelhttp://a tavrelhttp://b tavrelhttp tavrelhttp";
    QTest::newRow("Http first is left") << "Http://a http://b"
                                        << "Http://a http://b";
    QTest::newRow("later address only is left") << "see http://a"
                                                << "see http://a";
    QTest::newRow("too short") << "htt"
                               << "htt";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTranslationJob::protectChunk()
{
    QFETCH(QString, chunk);
    QFETCH(QString, sent);
    QCOMPARE(ProtectChunk(chunk), sent);
}

void TestTranslationJob::turnMarkersBack()
{
    // The marker is found in any case, as a service may change capitals, and becomes a lower-case
    // "http". "tavrel" without "http" behind it is ordinary text and stays.
    QCOMPARE(TurnMarkersBack(QStringLiteral("TavrelHttp://x TAVRELHTTP tavrelhttp tavrel")),
             QStringLiteral("http://x http http tavrel"));
}

void TestTranslationJob::finishTranslation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    // The apostrophe is matched without a leading "&", so "#39;" alone is enough to be replaced.
    QTest::newRow("apostrophe") << "it#39;s"
                                << "it's";
    QTest::newRow("quote") << "&quot;hi&quot;"
                           << "\"hi\"";
    QTest::newRow("line mark") << "a<br>b<br>"
                               << "a\r\nb\r\n";
    // Upper-case forms stay, and so does "#39" without its semicolon.
    QTest::newRow("case is exact") << "<BR>&QUOT;#39"
                                   << "<BR>&QUOT;#39";
    QTest::newRow("all three") << "#39;&quot;<br>"
                               << "'\"\r\n";
}

void TestTranslationJob::finishTranslation()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QCOMPARE(FinishTranslation(answer), shown);
}

void TestTranslationJob::requests_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QStringList>("sent");
    // The lines the translation shows when the service echoes what it is sent.
    QTest::addColumn<QStringList>("shown");
    const QString br = QStringLiteral("<br>\r\n");
    const QString hundred = Line(u'a', 100);

    // An empty pane still makes one request, with an empty text and no line mark, so the counts
    // are 1 of 1.
    QTest::newRow("empty pane") << QStringList{""} << 0 << QStringList{""} << QStringList{};
    QTest::newRow("short text") << QStringList{"Hello", "world"} << 12
                                << QStringList{"Hello" + br + "world" + br}
                                << QStringList{"Hello", "world"};
    const QString twoHundred = Line(u'a', 200);
    QTest::newRow("200 characters: one request")
        << QStringList{twoHundred} << 200 << QStringList{twoHundred + br}
        << QStringList{twoHundred};
    // One character over the limit gives pieces of 200 and 1. Only the last piece of a line
    // carries the line mark.
    const QString twoHundredOne = Line(u'a', 201);
    QTest::newRow("201 characters: long path")
        << QStringList{twoHundredOne} << 201 << QStringList{twoHundred, "a" + br}
        << QStringList{twoHundredOne};
    QTest::newRow("three lines of 100") << QStringList{hundred, hundred, hundred} << 304
                                        << QStringList{hundred + br + hundred + br, hundred + br}
                                        << QStringList{hundred, hundred, hundred};
    // The text length is 150 + 150 x 2 = 450, far over 200, yet all 151 lines go in one request
    // because breaks do not count when chunks are filled.
    QStringList empties(150, QString());
    empties.append(Line(u'a', 150));
    QTest::newRow("150 empty lines and one of 150")
        << empties << 450 << QStringList{QString(br).repeated(150) + Line(u'a', 150) + br}
        << empties;
    // 150 + 100 is over the limit, so the first line goes alone, while the other two make exactly
    // 200 and go together. The first chunk starts with "http" and is protected throughout, so its
    // "HTTP" comes back in lower case; the second starts with "Http" and is left as it is.
    const QString first = Line(u'.', 150, QStringLiteral("http://one HTTP://two "));
    const QString second = Line(u'.', 100, QStringLiteral("Http://three "));
    const QString third = Line(u'.', 100, QStringLiteral("see http://four "));
    QTest::newRow("protection chunk by chunk")
        << QStringList{first, second, third} << 354
        << QStringList{QString(first + br).replace("http", "tavrelhttp", Qt::CaseInsensitive),
                       second + br + third + br}
        << QStringList{QString(first).replace("HTTP", "http"), second, third};
    // The long line has 150 + 1 + 100 + 1 + 20 = 272 characters and is cut at its first blank.
    // That blank is in neither request, yet the shown line has it again. The short neighbours are
    // not merged with the pieces.
    const QString words = Line(u'w', 150) + " " + Line(u'x', 100) + " " + Line(u'y', 20);
    QTest::newRow("long line between short ones")
        << QStringList{"before", words, "after"} << 287
        << QStringList{"before" + br, Line(u'w', 150), Line(u'x', 100) + " " + Line(u'y', 20) + br,
                       "after" + br}
        << QStringList{"before", words, "after"};
}

void TestTranslationJob::requests()
{
    QFETCH(QStringList, lines);
    QFETCH(int, textLength);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, shown);
    FakeService service;
    const JobResult result = RunTranslationJob(Input(lines, textLength), service.fn());
    // The order can be compared because this form of the job, called without a profile, sends one
    // request after the other.
    QCOMPARE(service.sent, sent);
    QVERIFY(result.complete);
    QCOMPARE(result.chunksDone, int(sent.size()));
    QCOMPARE(result.chunksTotal, int(sent.size()));
    // Each line comes back with its line mark turned into a line break, before its own CR LF.
    QString expected;
    for (const QString &line : std::as_const(shown)) {
        // An echoed "Hello<br>\r\n" becomes "Hello\r\n\r\n": one break from the mark and one that
        // was sent along.
        expected += line + CrLf + CrLf;
    }
    QCOMPARE(result.text, expected);
}

void TestTranslationJob::answersAreCleaned()
{
    // 150 + 100 is over 200, so there are two requests, and only the first starts with "http" and
    // thus arrives with the marker. The answers carry just "<br>", so each ends in one line break
    // and nothing is put between them.
    const QString first = Line(u'a', 150, QStringLiteral("http://one "));
    FakeService service;
    service.answer = [](const QString &text) {
        return text.startsWith(QLatin1String("tavrel"))
                   ? QStringLiteral("TAVRELHTTP://one &quot;un&quot; c#39;est<br>")
                   : QStringLiteral("deux<br>");
    };
    const JobResult result = RunTranslationJob(Input({first, Line(u'b', 100)}), service.fn());
    QCOMPARE(service.sent.size(), 2);
    QCOMPARE(result.text, QStringLiteral("http://one \"un\" c'est\r\ndeux\r\n"));
}

void TestTranslationJob::longLineRejoins_data()
{
    QTest::addColumn<QString>("line");
    // The service pads its answers with a blank, as some do, instead of trimming them.
    QTest::addColumn<bool>("padded");
    QTest::addColumn<int>("requests");
    QString words;
    // 90 words of six characters less the final blank make 539. The first cut falls at the blank
    // at 197, and the text takes three pieces.
    for (int i = 0; i < 90; ++i) {
        words += QStringLiteral("word%1 ").arg(i % 10);
    }
    words.chop(1);
    QTest::newRow("words, service trims") << words << false << 3;
    QTest::newRow("words, service pads") << words << true << 3;
    QTest::newRow("no spaces") << Line(u'z', 450) << false << 3;
    // 301 units: the "a" shifts the pairs to odd positions, so one takes 199 and 200. The cut
    // moves back to 199, which leaves 102 for the second piece.
    QTest::newRow("surrogate pairs")
        << QString("a" + QString::fromUtf8("😀").repeated(150)) << false << 2;
}

void TestTranslationJob::longLineRejoins()
{
    QFETCH(QString, line);
    QFETCH(bool, padded);
    QFETCH(int, requests);
    FakeService service;
    service.answer = [padded](const QString &text) {
        // Only the last piece of a line ends with the mark. Its six characters are taken off
        // before trimming, and the mark is given back without CR LF.
        if (text.endsWith(QLatin1String("<br>\r\n"))) {
            return text.chopped(6).trimmed() + QStringLiteral("<br>");
        }
        return padded ? text + u' ' : text.trimmed();
    };
    const JobResult result = RunTranslationJob(Input({line, "next"}), service.fn());
    // The extra request is "next", which gets a chunk of its own after the pieces of the long
    // line.
    QCOMPARE(service.sent.size(), requests + 1);
    for (const QString &text : std::as_const(service.sent)) {
        // The mark does not count towards ChunkLimit, so it is removed before the check. front()
        // and back() below need a piece that is not empty.
        const QString piece = text.endsWith(QLatin1String("<br>\r\n")) ? text.chopped(6) : text;
        QVERIFY(piece.size() <= ChunkLimit);
        QVERIFY2(!piece.front().isLowSurrogate() && !piece.back().isHighSurrogate(),
                 "a surrogate pair was cut");
    }
    // Trimmed or padded, the answers must rejoin with the single blank the source had at each cut,
    // and with none where a word was cut.
    QCOMPARE(result.text, line + CrLf + QStringLiteral("next") + CrLf);
}

void TestTranslationJob::failureKeepsPartialResult()
{
    const QString hundred = Line(u'a', 100);
    FakeService service;
    service.answer = [&service](const QString &) {
        // True from the second request on, as the current text is already in sent.
        if (service.sent.size() == 2) {
            throw TranslationError(QStringLiteral("could not connect to 127.0.0.1:2738"));
        }
        return QStringLiteral("first tavrelhttp &quot;x&quot;<br>");
    };
    // The lines fill three chunks: 100 + 100, then 150, then 150. The second fails, so the third
    // is not asked for, and the partial text has still been through the clean-up.
    const JobResult result = RunTranslationJob(
        Input({hundred, hundred, Line(u'c', 150), Line(u'd', 150)}), service.fn());
    QCOMPARE(service.sent.size(), 2);
    QCOMPARE(result.text, QStringLiteral("first http \"x\"\r\n"));
    QVERIFY(!result.complete);
    QCOMPARE(result.failure, QStringLiteral("could not connect to 127.0.0.1:2738"));
    QCOMPARE(result.chunksDone, 1);
    QCOMPARE(result.chunksTotal, 3);
}

void TestTranslationJob::shortTextFailureGivesEmptyResult()
{
    // Throws a plain std::runtime_error rather than a TranslationError: the job must catch that
    // too and pass its message on as the failure.
    const RequestFn failing = [](const QString &, const QString &, const QString &) -> QString {
        throw std::runtime_error("broken");
    };
    const JobResult result = RunTranslationJob(Input({"Hello"}), failing);
    QCOMPARE(result.text, QString());
    QVERIFY(!result.complete);
    QCOMPARE(result.failure, QStringLiteral("broken"));
    QCOMPARE(result.chunksDone, 0);
    QCOMPARE(result.chunksTotal, 1);
}

void TestTranslationJob::reportsProgress()
{
    const QString hundred = Line(u'a', 100);
    FakeService service;
    QList<std::pair<int, int>> reports;
    RunTranslationJob(Input({hundred, hundred, hundred, hundred, hundred}), service.fn(),
                      [&](int done, int total) {
                          reports.append({done, total});
                      });
    // Five lines of 100 make chunks of 2, 2 and 1. The report of 0 comes before the first answer,
    // so three chunks give four reports.
    const QList<std::pair<int, int>> expected{{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    QCOMPARE(reports, expected);
}

void TestTranslationJob::largeTextTakesLinearTime()
{
    // About 10 MB of text: lines of many lengths, a few of them far too long for one chunk.
    QStringList lines;
    qsizetype size = 0;
    for (int i = 0; size < 10'000'000; ++i) {
        // Ordinary lines have 5 to 194 characters; 5 is the length of "http ", so the start fits
        // in the shortest. One line in 500 has 40,000 and has to be cut into pieces.
        QString line = (i % 500 == 7) ? Line(u'L', 40'000) : Line(u'a', 5 + i % 190, "http ");
        size += line.size() + 2;
        lines.append(std::move(line));
    }
    const JobInput input = Input(lines);
    QElapsedTimer timer;
    timer.start();
    const JobResult result = RunTranslationJob(
        input, [](const QString &text, const QString &, const QString &) { return text; });
    const qint64 elapsed = timer.elapsed();
    QVERIFY(result.complete);
    // Makes sure that the time below is measured on real work and not on a few huge requests.
    QVERIFY(result.chunksTotal > 50'000);
    // size already counts two for each line. The echo brings back four, the turned mark and the CR
    // LF behind it, hence two more per line.
    QCOMPARE(result.text.size(), size + 2 * lines.size());
    // Linear work is a second or two even in a debug build; quadratic work would take hours.
    QVERIFY2(elapsed < 30'000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));

    // The same text as plain text in chunks of up to 20,000 characters, four at once.
    timer.restart();
    const JobResult plain = RunTranslationJob(
        input, PlainProfile(20000, 4),
        [](const QString &text, const QString &, const QString &) { return text; });
    QVERIFY(plain.complete);
    QVERIFY(plain.chunksTotal > 500);
    // In plain mode the lines are joined by one "\n" each and no breaks are added, even for the
    // lines of 40,000 that are longer than the chunk limit.
    QCOMPARE(plain.text, input.lines.join(u'\n'));
    QVERIFY2(timer.elapsed() < 30'000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

namespace {

ServiceProfile PlainProfile(int maxChars, int inFlight)
{
    ServiceProfile profile;
    profile.name = QStringLiteral("Lexorant");
    // Selects the plain mode. The tests use a default-constructed ServiceProfile for the classic
    // one.
    profile.classic = false;
    profile.maxChars = maxChars;
    profile.inFlight = inFlight;
    return profile;
}

// The number of a chunk sent by OrderedInput(): its text begins with "#<n> ".
int ChunkNumber(const QString &text)
{
    // "#12 www" gives 12. toInt() returns 0 for a text without a number, so such a text would pass
    // for chunk 0.
    return text.mid(1).section(u' ', 0, 0).toInt();
}

// n lines "#<i> ...", each long enough to fill a plain chunk of 1,000 characters of its own.
JobInput OrderedInput(int n)
{
    QStringList lines;
    // "#0 " and 900 letters make 903 characters. Two such lines and their break need 1,807, so n
    // lines give n chunks at a limit of 1,000.
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("#%1 ").arg(i) + QString(900, u'w');
    return Input(lines);
}

} // namespace

void TestTranslationJob::plainChunks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("chunks");
    QTest::newRow("short text, one chunk")
        << QStringList{"Hello", "world"} << 1000 << QStringList{"Hello\nworld"};
    // Blank lines between texts stay in the chunk, blanks and all; those before the first and
    // after the last text do not.
    QTest::newRow("blank lines around chunks are not sent")
        << QStringList{"", "a", "", "  ", "b", " "} << 1000 << QStringList{"a\n\n  \nb"};
    QTest::newRow("only blanks") << QStringList{"", "  ", "\t"} << 1000 << QStringList{};
    // The first three lines would fit in 20 + 1 + 0 + 1 + 10 = 32 characters, but the chunk ends
    // at the blank line. The rest needs 10 + 1 + 24 = 35.
    QTest::newRow("a paragraph end is preferred")
        << QStringList{"Aaaa aaaa aaaa aaaa.", "", "Bbbb bbbb.", "Cccc cccc cccc cccc cccc"} << 40
        << QStringList{"Aaaa aaaa aaaa aaaa.", "Bbbb bbbb.\nCccc cccc cccc cccc cccc"};
    // The second line would still fit, 28 + 1 + 16 = 45, but the sentence end after 28 wins over
    // the later line end.
    QTest::newRow("a sentence end before a later line end")
        << QStringList{"one two three four five six.", "seven eight nine",
                       "ten eleven twelve thirteen"}
        << 50
        << QStringList{"one two three four five six.",
                       "seven eight nine\nten eleven twelve thirteen"};
    // 13 + 1 + 13 = 27 fits in 30 and a third line would make 44, so the chunk ends after the
    // second.
    QTest::newRow("no end in reach: the last line end that fits")
        << QStringList{"one two three", "four five six", "seven eight nine"} << 30
        << QStringList{"one two three\nfour five six", "seven eight nine"};
    QTest::newRow("long line cut after a sentence")
        << QStringList{"First sentence is here. Second one goes on and on and on."} << 40
        << QStringList{"First sentence is here.", "Second one goes on and on and on."};
    // The sentence ends at 15 and its blanks run to 45, past the limit of 40. Neither chunk may
    // begin or end with any of them.
    QTest::newRow("long line cut after a sentence and its blanks")
        << QStringList{QStringLiteral("First one here.") + QString(30, u' ') +
                       QStringLiteral("And on.")}
        << 40 << QStringList{"First one here.", "And on."};
    QTest::newRow("long line cut at a blank") << QStringList{"aaaa bbbb cccc dddd eeee ffff"} << 20
                                              << QStringList{"aaaa bbbb cccc dddd", "eeee ffff"};
    // The pair takes units 9 and 10, so a cut at the limit of 10 would part it; the chunk ends at
    // 9.
    QTest::newRow("no blank: cut at the limit, never in a surrogate pair")
        << QStringList{QString(9, u'a') + QString::fromUtf8("😀") + QString(5, u'b')} << 10
        << QStringList{QString(9, u'a'), QString::fromUtf8("😀") + QString(5, u'b')};
}

void TestTranslationJob::plainChunks()
{
    QFETCH(QStringList, lines);
    QFETCH(int, limit);
    QFETCH(QStringList, chunks);
    QStringList texts;
    for (const PlainChunk &chunk : PlanPlainChunks(lines, limit)) {
        texts << PlainChunkText(lines, chunk);
        QVERIFY(texts.last().size() <= limit);
    }
    QCOMPARE(texts, chunks);
    // Whatever the cuts, an echoing service gives back the text as it was.
    FakeService service;
    // Blanks and breaks left out between chunks must come back from the source lines, since the
    // echo cannot supply them.
    const JobResult result = RunTranslationJob(Input(lines), PlainProfile(limit, 2), service.fn());
    QVERIFY(result.complete);
    QCOMPARE(result.text, lines.join(u'\n'));
    // Only the number is compared: with two requests at once, the order in sent may differ from
    // that of the chunks.
    QCOMPARE(service.sent.size(), chunks.size());
}

// Lexorant's own service gets what the user typed, and its answer is shown untouched: no line
// marks, no address protection, no entity clean-ups, the source's line breaks and no others.
void TestTranslationJob::plainJobKeepsTheTextAsTyped()
{
    // The lines hold what the classic clean-up would change ("<br>", "#39;", "&quot;", "http"),
    // blanks at both ends, and one line of 6,003 characters that must be cut at the limit of
    // 1,000.
    const QStringList lines{
        QStringLiteral("  Use the <br> tag here"),
        QStringLiteral("Bug #39; is fixed; Write &quot; in HTML"),
        QStringLiteral(""),
        QStringLiteral("http://example.org/ speaks HTTP/2"),
        QString(3000, u'x') + QStringLiteral(".  ") + QStringLiteral("word ").repeated(600),
        QStringLiteral("last line "),
    };
    FakeService service;
    const JobResult result = RunTranslationJob(Input(lines), PlainProfile(), service.fn());
    QVERIFY(result.complete);
    QCOMPARE(result.text, lines.join(u'\n'));
    for (const QString &text : std::as_const(service.sent)) {
        QVERIFY(!text.contains(QLatin1String("tavrel")));
        QVERIFY(!text.contains(QLatin1String("<br>\r\n")));
        QVERIFY(!text.contains(u'\r'));
        QVERIFY(text.size() <= 1000);
    }
    // An answer with an extra line end at its end loses it; one inside stays.
    service.answer = [](const QString &text) { return text + QStringLiteral("\n"); };
    QCOMPARE(RunTranslationJob(Input({"a", "b"}), PlainProfile(), service.fn()).text,
             QStringLiteral("a\nb"));
    // A blank text asks nothing.
    service.sent.clear();
    // The blanks and the break come from the source itself, without a request. sent was emptied
    // before, so the last check covers both blank jobs.
    QCOMPARE(RunTranslationJob(Input({"", " "}), PlainProfile(), service.fn()).text,
             QStringLiteral("\n "));
    QCOMPARE(RunTranslationJob(Input({""}, 0), PlainProfile(), service.fn()).text, QString());
    QVERIFY(service.sent.isEmpty());
}

// Several requests at once, never more than the profile allows, and the answers in order
// whatever order they come in.
void TestTranslationJob::plainJobRunsChunksAtOnce()
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    // Chunks 0, 4, 8 and so on take 45 ms and the others 5 ms, so later answers overtake earlier
    // ones. The upper-case answer shows that the text came from the service and not from the
    // source.
    const RequestFn request = [&](const QString &text, const QString &, const QString &) {
        const int now = ++running;
        int seen = most.load();
        // Raises most to now unless another thread has already recorded more. A failed exchange
        // reloads seen, so the comparison is made afresh each time.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Later chunks answer sooner.
        QThread::msleep(5 + 40 * (ChunkNumber(text) % 4 == 0));
        --running;
        return text.toUpper();
    };
    const JobInput input = OrderedInput(24);
    QList<int> reports;
    JobControl control;
    // Appends without a lock, so the test relies on progress calls not overlapping. A failed
    // QCOMPARE leaves only this lambda, not the test function.
    control.progress = [&reports](int done, int total) {
        QCOMPARE(total, 24);
        reports << done;
    };
    const JobResult result = RunTranslationJob(input, PlainProfile(1000, 4), request, control);
    QVERIFY(result.complete);
    QCOMPARE(result.chunksTotal, 24);
    QCOMPARE(result.text, input.lines.join(u'\n').toUpper());
    // At least 2 proves that requests overlapped; at most 4 is the profile's inFlight.
    QVERIFY2(most.load() >= 2 && most.load() <= 4, qPrintable(QString::number(most.load())));
    // One report of 0 at the start and one for each of the 24 chunks.
    QCOMPARE(reports.size(), 25);
    QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
    QCOMPARE(reports.last(), 24);
}

void TestTranslationJob::stopKeepsThePrefix_data()
{
    QTest::addColumn<bool>("classic");
    QTest::newRow("classic peer, one at a time") << true;
    QTest::newRow("Lexorant's own service, four at once") << false;
}

// Stopped while chunk 2 waits on the service: that request is cancelled at once, no later chunk
// counts, and the result is chunks 0 and 1.
void TestTranslationJob::stopKeepsThePrefix()
{
    QFETCH(bool, classic);
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelledSeen{false};
    const RequestFn request = [&](const QString &text, const QString &, const QString &) {
        const int number = ChunkNumber(text);
        if (number == 2) {
            stop = true; // as if the user pressed Stop now
            QElapsedTimer waited;
            waited.start();
            // The limit of 5 seconds ends the wait even if no cancel comes; the flag is then read
            // once more to tell a cancel from a timeout.
            while (!RequestCancelScope::cancelledHere() && waited.elapsed() < 5000)
                QThread::msleep(1);
            cancelledSeen = RequestCancelScope::cancelledHere();
            throw TranslationError(QStringLiteral("the translation was cancelled"));
        }
        return QStringLiteral("<%1>").arg(number);
    };
    JobInput input = OrderedInput(8);
    ServiceProfile profile = PlainProfile(1000, 4);
    if (classic) {
        // The lines must shrink for the classic limit: two of 150 would make 300, so each goes
        // alone and the numbers still match the chunks. The length that Input() worked out is for
        // the long lines and has to be replaced.
        profile = ServiceProfile();
        for (QString &line : input.lines)
            line.truncate(150); // one line per classic chunk
        input.textLength = 8 * 152;
    }
    JobControl control;
    control.stop = &stop;
    const JobResult result = RunTranslationJob(input, profile, request, control);
    QVERIFY(cancelledSeen.load());
    QVERIFY(!result.complete);
    QVERIFY(result.stopped);
    // Chunk 3 may have been answered in plain mode, but it lies behind the gap left by chunk 2 and
    // does not count.
    QCOMPARE(result.chunksDone, 2);
    QCOMPARE(result.chunksTotal, 8);
    // Classic answers are joined as they are, since their breaks come from "<br>" marks, which
    // these answers lack. Plain mode puts the source's line break between them.
    QCOMPARE(result.text, classic ? QStringLiteral("<0><1>") : QStringLiteral("<0>\n<1>"));
}

// The first chunk that fails ends the job with the chunks before it; those after it are cancelled,
// those before it finish.
void TestTranslationJob::failureEndsTheJobInOrder()
{
    std::atomic<int> cancelledLater{0};
    std::atomic<bool> laterStarted{false};
    const RequestFn request = [&](const QString &text, const QString &, const QString &) {
        const int number = ChunkNumber(text);
        if (number == 0) {
            // Still running when chunk 1 fails, so its answer arrives after the failure and must
            // be kept all the same.
            QThread::msleep(150);
            return QStringLiteral("cero");
        }
        if (number == 1) {
            // Fails once a later chunk is under way.
            QElapsedTimer waited;
            waited.start();
            // Waits until there is a later request to cancel; without this, chunk 1 could fail
            // before any other had started.
            while (!laterStarted && waited.elapsed() < 5000)
                QThread::msleep(1);
            throw TranslationError(QStringLiteral("the connection broke off"));
        }
        laterStarted = true;
        QElapsedTimer waited;
        waited.start();
        while (!RequestCancelScope::cancelledHere() && waited.elapsed() < 5000)
            QThread::msleep(1);
        // Adds 1 when the wait ended by a cancel and 0 when it ran out.
        cancelledLater += RequestCancelScope::cancelledHere();
        throw TranslationError(QStringLiteral("the translation was cancelled"));
    };
    const JobResult result = RunTranslationJob(OrderedInput(6), PlainProfile(1000, 4), request);
    QVERIFY(!result.complete);
    QVERIFY(!result.stopped);
    // The later chunks throw as well once they are cancelled, but the message kept is that of the
    // first failed chunk in text order.
    QCOMPARE(result.failure, QStringLiteral("the connection broke off"));
    QCOMPARE(result.chunksDone, 1);
    QCOMPARE(result.text, QStringLiteral("cero"));
    QVERIFY(laterStarted.load());
    // At least one, because chunk 1 waits for just one later chunk to start; how many more are
    // under way depends on timing.
    QVERIFY(cancelledLater.load() >= 1);
}

void TestTranslationJob::answerFarLongerThanItsTextFails()
{
    for (const bool classic : {true, false}) {
        FakeService service;
        // In classic mode the first line goes alone, 106 characters with its mark, and 2,120 come
        // back. In plain mode both lines make one chunk of 251 and 5,020 come back. Either way the
        // first chunk fails, so no text is kept.
        service.answer = [](const QString &text) { return text.repeated(20); };
        const JobResult result =
            RunTranslationJob(Input({QString(100, u'a'), QString(150, u'b')}),
                              classic ? ServiceProfile() : PlainProfile(1000, 1), service.fn());
        QVERIFY(!result.complete);
        QVERIFY2(result.failure.startsWith(QLatin1String(
                     "the translation service sent a translation far longer than its text")),
                 qPrintable(result.failure));
        QCOMPARE(result.text, QString());
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTranslationJob)
#include "tst_translationjob.moc"
