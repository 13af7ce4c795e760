// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/ServiceClient.h"

#include "tests/support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Only requestAddress() uses this address, as a string to compare with. No request is sent to it;
// the tests that send one point the client at a server or port of their own.
const QString Endpoint = QStringLiteral("http://127.0.0.1:2738");

// A loopback port that nobody listens on.
quint16 ClosedPort()
{
    // The zeroed address asks for port 0, so bind() lets the kernel pick a free port and
    // getsockname() reads back which one. There is no listen(), and the socket is closed before
    // the port is returned, so a connection to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    // The port sits in the address in network byte order and must be turned round before it is
    // printed into a URL.
    return ntohs(address.sin_port);
}

// Runs RequestTranslation and gives either its result or "error: <message>".
QString Outcome(const QString &text, const QString &source = QStringLiteral("en"),
                const QString &target = QStringLiteral("fr"))
{
    // Giving errors back as text lets one expected column cover results and failures alike. It
    // also keeps a TranslationError inside the thread that made the request: the cancel tests call
    // this from std::thread, where an exception that got out would end the whole program.
    try {
        return RequestTranslation(text, source, target);
    } catch (const TranslationError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

} // namespace

// Checks the translation client in two layers: its pure functions (encoding, entity and JSON
// reading, limits, redirect rules) from tables of rows, and whole requests against a
// TestHttpServer on loopback. The client's endpoint, limits and cancel flag are set through free
// functions and outlive a test, so init() and cleanup() reset them around each row. A request test
// starts its server, scripts the replies, points the endpoint at it and only then sends.
class TestServiceClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest pairs a slot ending in _data with the slot of the same name without it: the first
    // fills the table, the second runs once per row and fetches the columns by name. A column's
    // type and name must therefore match in both.
    void percentEncode_data();
    void percentEncode();
    void decodeEntities_data();
    void decodeEntities();
    void decodeEntityErrors_data();
    void decodeEntityErrors();
    void requestAddress_data();
    void requestAddress();
    void readTranslatedText_data();
    void readTranslatedText();
    void decodeReplyBody_data();
    void decodeReplyBody();
    void endpointSetting();

    void requestGoesOutAsPlainGet();
    void replies_data();
    void replies();
    void failures_data();
    void failures();
    void connectionRefused();
    void replyLimitScalesWithText();
    void redirectRules_data();
    void redirectRules();
    void localRedirectIsNotFollowed();
    void deadlines_data();
    void deadlines();
    void deadlineEndsASlowRequest();
    void plainRequestGoesOutAsFormPost();
    void serviceProfile_data();
    void serviceProfile();
    void cancelStopsStalledRequest();
    void cancelScopeStopsItsThreadOnly();
};

void TestServiceClient::initTestCase()
{
    // Requests to the test server must not go through a proxy of the environment.
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
        // Once is enough, since the environment belongs to the process and nothing here sets these
        // variables again.
        qunsetenv(name);
    }
}

void TestServiceClient::init()
{
    // Starts each row from default limits. replyLimitScalesWithText() counts on this, as it
    // compares what the client does with a default RequestLimits.
    SetRequestLimits(RequestLimits());
    SetRequestsCancelled(false);
}

void TestServiceClient::cleanup()
{
    // QCOMPARE and QVERIFY leave a test function early when they fail, so resets at its end could
    // be skipped. QtTest calls cleanup() in that case too, which keeps one failed row from
    // changing the next.
    SetTranslationEndpoint(QString());
    SetRequestLimits(RequestLimits());
    // cancelStopsStalledRequest() ends with the flag still set. Left that way, later requests
    // would report a cancelled translation without being sent.
    SetRequestsCancelled(false);
}

// The rows fix a form encoding: a space becomes "+", letters, digits and ten marks pass, and other
// bytes become "%" with two upper-case hex digits. Because "+" stands for a space, a real plus has
// to become %2B.
void TestServiceClient::percentEncode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("space") << QByteArray("a b") << QByteArray("a+b");
    // The encoding works on bytes, not characters: é is the two bytes C3 A9 in UTF-8 and so gives
    // two escapes.
    QTest::newRow("e acute") << QString::fromUtf8("é").toUtf8() << QByteArray("%C3%A9");
    QTest::newRow("tilde") << QByteArray("~") << QByteArray("%7E");
    QTest::newRow("ampersand") << QByteArray("&") << QByteArray("%26");
    QTest::newRow("plus") << QByteArray("+") << QByteArray("%2B");
    QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("%0D%0A");
    QTest::newRow("line mark") << QByteArray("<br>") << QByteArray("%3Cbr%3E");
    QTest::newRow("ten marks") << QByteArray("!$'()*-.@_") << QByteArray("!$'()*-.@_");
    QTest::newRow("letters and digits") << QByteArray("AZaz09Hello") << QByteArray("AZaz09Hello");
    QTest::newRow("reserved") << QByteArray("/?=#%\"|") << QByteArray("%2F%3F%3D%23%25%22%7C");
    QTest::newRow("control and high bytes")
        << QByteArray("\x01\x7F\x80\xFF") << QByteArray("%01%7F%80%FF");
    // The length 5 is given because a QByteArray made from a bare literal would end at the zero
    // byte. The row would then hold just "ab" and prove nothing about where the encoder stops.
    QTest::newRow("stops at zero byte") << QByteArray("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestServiceClient::percentEncode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoded);
    QCOMPARE(PercentEncode(bytes), encoded);
}

// Two forms are decoded: the four names and numbers after "&#". The number rows pin down a lenient
// reader, which takes several hex prefixes, blanks and a sign, ignores what follows the digits,
// and keeps the low 16 bits.
void TestServiceClient::decodeEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("four names") << "&amp;&lt;&gt;&quot;"
                                << "&<>\"";
    QTest::newRow("no entity") << QString::fromUtf8("plain é 中文")
                               << QString::fromUtf8("plain é 中文");
    QTest::newRow("decimal") << "&#65;"
                             << "A";
    QTest::newRow("apostrophe") << "it&#39;s"
                                << "it's";
    QTest::newRow("x hex") << "&#x41;"
                           << "A";
    QTest::newRow("X hex") << "&#X41;"
                           << "A";
    QTest::newRow("dollar hex") << "&#$41;"
                                << "A";
    QTest::newRow("0x hex") << "&#0x41;"
                            << "A";
    QTest::newRow("0X hex") << "&#0X4a;"
                            << "J";
    QTest::newRow("no semicolon takes the rest") << "x&#65"
                                                 << "xA";
    // Without a semicolon the whole rest of the text counts as the number. Reading stops at the
    // blank after 65, and " &amp" is swallowed, so it neither appears in the result nor raises the
    // error that an unfinished name gets elsewhere.
    QTest::newRow("no semicolon ends decoding") << "&#65 &amp"
                                                << "A";
    // No digits at all read as 0, which yields a zero character instead of an error. The expected
    // text is joined from QChar(0) because a zero inside a plain literal would end it.
    QTest::newRow("empty number") << "a&#;b" << QStringLiteral("a") + QChar(0) + "b";
    // Both halves give "A": +65 directly, and -65471 through its low 16 bits, as 65536 - 65471 =
    // 65.
    QTest::newRow("leading blanks and sign") << "&#  +65;&# -65471;"
                                             << "AA";
    QTest::newRow("reading stops at a stray character") << "&#65abc;"
                                                        << "A";
    // 65601 is 65536 + 65, so dropping everything above 16 bits leaves 65, the letter A.
    QTest::newRow("low 16 bits") << "&#65601;"
                                 << "A";
    // 4294967361 is 2^32 + 65. The value is too big for 32 bits, yet it must still wrap to 65 and
    // not be clamped or refused.
    QTest::newRow("low 16 bits of an overflowing number") << "&#4294967361;"
                                                          << "A";
    // A code point above FFFF is cut to one UTF-16 unit, not split into a surrogate pair: 1F600
    // becomes F600.
    QTest::newRow("hex beyond 16 bits") << "&#x1F600;" << QString(QChar(0xF600));
    QTest::newRow("text around entities") << "a&amp;b&#10;c&lt;"
                                          << "a&b\nc<";
    // After "&amp;" the scan goes on behind the semicolon of the input. The "&" just written is
    // not looked at again, so "lt;" stays plain text.
    QTest::newRow("entity text is not decoded twice") << "&amp;lt;"
                                                      << "&lt;";
}

void TestServiceClient::decodeEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeHtmlEntities(text), decoded);
}

void TestServiceClient::decodeEntityErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // %1 is the ampersand with the character after it, and %2 is the zero-based index of the
    // ampersand. In "a & b" that gives "& " and 2.
    const QString format = QStringLiteral("Invalid HTML encoded character (%1) at position %2");
    QTest::newRow("lone ampersand") << "a & b" << format.arg("& ").arg(2);
    QTest::newRow("names are case-sensitive") << "&AMP;" << format.arg("&A").arg(0);
    QTest::newRow("ampersand at the end") << "abc&" << format.arg("&").arg(3);
    // The first letter selects which name is expected, and then the full name with its semicolon
    // has to follow. The message still shows no more than "&a".
    QTest::newRow("a without amp;") << "&ampx" << format.arg("&a").arg(0);
    QTest::newRow("l without semicolon") << "x&lt" << format.arg("&l").arg(1);
    QTest::newRow("g of another name") << "&gamma;" << format.arg("&g").arg(0);
    QTest::newRow("q of a short name") << "&quo;" << format.arg("&q").arg(0);
    QTest::newRow("named entity outside the four") << "&nbsp;" << format.arg("&n").arg(0);
    // The position refers to the text as given: "&lt;" takes indexes 0 to 3, so the second
    // ampersand is at 4, although it would be at 1 in the decoded text.
    QTest::newRow("position counts the input") << "&lt;&x" << format.arg("&x").arg(4);
    // The emoji takes two UTF-16 units. The message must carry both, since cutting after one would
    // leave half a character.
    QTest::newRow("surrogate pair after ampersand")
        << QString::fromUtf8("&😀") << format.arg(QString::fromUtf8("&😀")).arg(0);
}

void TestServiceClient::decodeEntityErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        const QString decoded = DecodeHtmlEntities(text);
        // Reached when nothing was thrown. Without this line a row would pass although the bad
        // entity was accepted.
        QFAIL(qPrintable(QStringLiteral("decoded to \"%1\"").arg(decoded)));
    } catch (const TranslationError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestServiceClient::requestAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("tail");
    // The path starts with a slash because the endpoint is kept without one; see the trailing
    // slash that endpointSetting() expects to be dropped.
    const QString path = QStringLiteral("/ajax/services/language/translate?v=1.0&q=");
    QTest::newRow("Hello world") << "Hello world"
                                 << "en"
                                 << "fr" << path + "Hello+world&langpair=en%7Cfr";
    QTest::newRow("empty text") << ""
                                << "en"
                                << "fr" << path + "&langpair=en%7Cfr";
    QTest::newRow("line mark") << "<br>"
                               << "de"
                               << "en" << path + "%3Cbr%3E&langpair=de%7Cen";
    QTest::newRow("e acute") << QString::fromUtf8("é") << "fr"
                             << "es" << path + "%C3%A9&langpair=fr%7Ces";
    QTest::newRow("marks pass") << "'()*"
                                << "en"
                                << "fr" << path + "'()*&langpair=en%7Cfr";
    QTest::newRow("chunk with line end") << "a<br>\r\n"
                                         << "en"
                                         << "fr" << path + "a%3Cbr%3E%0D%0A&langpair=en%7Cfr";
    // The language codes go in as they are, with only the "|" between them written as %7C. The
    // text alone is encoded.
    QTest::newRow("codes unencoded") << "x"
                                     << "zh-CN"
                                     << "zh-TW" << path + "x&langpair=zh-CN%7Czh-TW";
    QTest::newRow("empty codes") << "x"
                                 << ""
                                 << "" << path + "x&langpair=%7C";
}

void TestServiceClient::requestAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, tail);
    QCOMPARE(RequestAddress(Endpoint, text, source, target), Endpoint + tail);
}

// Where fails is true the text column is not compared. The rows separate two cases: valid JSON
// that lacks a translation reads as an empty string, while input that is not JSON throws.
void TestServiceClient::readTranslatedText_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fails");
    QTest::newRow("string") << R"({"responseData":{"translatedText":"Bonjour"}})"
                            << "Bonjour" << false;
    QTest::newRow("number") << R"({"responseData":{"translatedText":5}})"
                            << "5" << false;
    QTest::newRow("boolean") << R"({"responseData":{"translatedText":true}})"
                             << "true" << false;
    // A translation that is itself an object or array comes back as compact JSON, so the blanks of
    // the reply are gone.
    QTest::newRow("object compact") << R"({"responseData":{"translatedText": {"a" : [1, 2]}}})"
                                    << R"({"a":[1,2]})" << false;
    QTest::newRow("escapes decoded")
        << R"({"responseData":{"translatedText":"\u00e9\n\"\ud83d\ude00"}})"
        << QString::fromUtf8("é\n\"😀") << false;
    // Empty is not an error at this level. RequestTranslation turns it into "sent no translation",
    // as the row of the same name in replies_data() shows.
    QTest::newRow("null responseData") << R"({"responseData":null,"responseStatus":403})"
                                       << "" << false;
    QTest::newRow("no responseData") << R"({"other":1})"
                                     << "" << false;
    QTest::newRow("responseData not an object") << R"({"responseData":"x"})"
                                                << "" << false;
    QTest::newRow("no translatedText") << R"({"responseData":{}})"
                                       << "" << false;
    QTest::newRow("null translatedText") << R"({"responseData":{"translatedText":null}})"
                                         << "" << false;
    QTest::newRow("not an object") << "[1,2]"
                                   << "" << false;
    // Reading ends with the first complete JSON value, so whatever a server appends does no harm
    // to the translation.
    QTest::newRow("text after the value is ignored")
        << " {\"responseData\":{\"translatedText\":\"a\"}} trailing <html> {"
        << "a" << false;
    QTest::newRow("empty reply") << ""
                                 << "" << true;
    QTest::newRow("blank reply") << " \r\n"
                                 << "" << true;
    QTest::newRow("html page") << "<html>Service Unavailable</html>"
                               << "" << true;
    QTest::newRow("cut short") << R"({"responseData":{"translatedText":"Bon)"
                               << "" << true;
    // A reader that calls itself once per bracket could run out of stack at this depth. The
    // nesting must be skipped where it lies beside the translation, and reported as an error where
    // it is the translation.
    const int depth = 200000;
    const QString deep = QString(depth, u'[') + QString(depth, u']');
    QTest::newRow("deep nesting elsewhere")
        << "{\"x\":" + deep + ",\"responseData\":{\"translatedText\":\"ok\"}}"
        << "ok" << false;
    QTest::newRow("deep nesting in the translation")
        << "{\"responseData\":{\"translatedText\":" + deep + "}}"
        << "" << true;
}

void TestServiceClient::readTranslatedText()
{
    QFETCH(QString, reply);
    QFETCH(QString, text);
    QFETCH(bool, fails);
    try {
        const QString read = ReadTranslatedText(reply);
        // Catches a reply that was read although the row expects a failure; the catch branch
        // covers the reverse. The wording of the error is left to replies(), so here it only has
        // to be non-empty.
        QVERIFY2(!fails, qPrintable(QStringLiteral("read \"%1\"").arg(read)));
        QCOMPARE(read, text);
    } catch (const TranslationError &error) {
        QVERIFY2(fails, qPrintable(error.message()));
        QVERIFY(!error.message().isEmpty());
    }
}

// The rows fix an order of choice: a byte order mark first, then the charset of the Content-Type,
// then UTF-8 when there is no charset or an unknown one.
void TestServiceClient::decodeReplyBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    const QString e = QString::fromUtf8("é");
    QTest::newRow("UTF-8 without charset") << QByteArray("\xC3\xA9") << QByteArray() << e;
    // The mark wins over the charset named beside it and is not part of the decoded text. Read as
    // latin1, the same bytes would give several wrong characters.
    QTest::newRow("UTF-8 byte order mark")
        << QByteArray("\xEF\xBB\xBF\xC3\xA9") << QByteArray("text/plain; charset=latin1") << e;
    // The explicit length keeps the final zero byte, which is the high half of the little-endian
    // unit 00E9.
    QTest::newRow("UTF-16LE byte order mark")
        << QByteArray("\xFF\xFE\xE9\x00", 4) << QByteArray("application/json") << e;
    QTest::newRow("UTF-16BE byte order mark")
        << QByteArray("\xFE\xFF\x00\xE9", 4) << QByteArray() << e;
    QTest::newRow("charset latin1")
        << QByteArray("\xE9") << QByteArray("application/json; charset=ISO-8859-1") << e;
    // Byte 80 tells the two similar sets apart: it is the euro sign in windows-1252 but a control
    // character in ISO-8859-1. The quotes around the name have to be removed before the lookup.
    QTest::newRow("quoted charset windows-1252")
        << QByteArray("\x80") << QByteArray("text/plain;charset=\"windows-1252\"")
        << QString(QChar(0x20AC));
    QTest::newRow("unknown charset falls back to UTF-8")
        << QByteArray("\xC3\xA9") << QByteArray("text/plain; charset=no-such-set") << e;
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD; the text around it
    // is kept and no error is raised.
    QTest::newRow("malformed UTF-8") << QByteArray("a\xFF") << QByteArray("application/json")
                                     << QStringLiteral("a") + QChar(0xFFFD);
    QTest::newRow("empty body with a charset")
        << QByteArray() << QByteArray("text/html; charset=iso-8859-1") << QString();
}

void TestServiceClient::decodeReplyBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(DecodeReplyBody(body, contentType), text);
}

void TestServiceClient::endpointSetting()
{
    // Holds only while no other test leaves its own endpoint behind, which cleanup() sees to.
    QCOMPARE(TranslationEndpoint(), QStringLiteral("http://127.0.0.1:2738"));
    QCOMPARE(DefaultEndpoint(), QStringLiteral("http://127.0.0.1:2738"));
    // Blanks at both ends and the closing slash are dropped. With the slash kept, adding the
    // request path would give "//ajax".
    SetTranslationEndpoint(QStringLiteral(" https://translate.example.org:8443/ "));
    QCOMPARE(TranslationEndpoint(), QStringLiteral("https://translate.example.org:8443"));
    SetTranslationEndpoint(QStringLiteral("  "));
    QCOMPARE(TranslationEndpoint(), DefaultEndpoint());
}

void TestServiceClient::requestGoesOutAsPlainGet()
{
    TestHttpServer server;
    server.enqueue(TestReply::translation(QStringLiteral("Bonjour le monde")));
    SetTranslationEndpoint(server.endpoint());

    QCOMPARE(Outcome(QStringLiteral("Hello world")), QStringLiteral("Bonjour le monde"));

    const QList<TestRequest> requests = server.requests();
    // The size is checked first because a failed QCOMPARE returns from the function, so
    // requests[0] is never read from an empty list.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].target,
             QByteArray("/ajax/services/language/translate?v=1.0&q=Hello+world&langpair=en%7Cfr"));
    // No body and no headers of our own: only what every HTTP client sends.
    QSet<QByteArray> names;
    // The first line is the request line, not a header, hence mid(1). Splitting at LF leaves a CR
    // at the end of each line, which does not matter as only the part before the colon is kept.
    for (const QByteArray &line : requests[0].head.split('\n').mid(1)) {
        names.insert(line.left(line.indexOf(':')).trimmed().toLower());
    }
    // The set is in parentheses because QCOMPARE is a macro and would take the comma inside the
    // braces as one between its arguments. An extra header, such as a user agent, fails the test.
    QCOMPARE(names, (QSet<QByteArray>{"host", "accept"}));
}

void TestServiceClient::replies_data()
{
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("outcome");
    // The lone byte E9 is é in ISO-8859-1. TestReply::translation() would send the text as UTF-8,
    // so the body is written by hand.
    TestReply latin1 = TestReply::json("{\"responseData\":{\"translatedText\":\"caf\xE9\"}}");
    latin1.contentType = "application/json; charset=iso-8859-1";
    TestReply noLength = TestReply::translation(QStringLiteral("until close"));
    noLength.sendLength = false;
    TestReply serverError =
        TestReply::json("<html><body><h1>500 Internal Server Error</h1></body></html>", 500);
    serverError.contentType = "text/html; charset=iso-8859-1";
    TestReply emptyError = TestReply::json("", 500);
    emptyError.contentType = "text/html; charset=iso-8859-1";

    QTest::newRow("string") << TestReply::translation(QStringLiteral("Bonjour")) << "Bonjour";
    QTest::newRow("number") << TestReply::json(R"({"responseData":{"translatedText":5}})") << "5";
    // The status in the message is that of the HTTP answer, 200, and not the responseStatus 400
    // inside the body.
    QTest::newRow("null responseData")
        << TestReply::json(R"({"responseData":null,"responseStatus":400})")
        << "error: the translation service sent no translation (HTTP status 200)";
    QTest::newRow("HTTP 500 without a translation")
        << TestReply::json(R"({"responseData": null, "responseStatus": 500})", 500)
        << "error: the translation service sent no translation (HTTP status 500)";
    QTest::newRow("empty translation")
        << TestReply::json(R"({"responseData":{"translatedText":""}})")
        << "error: the translation service sent no translation (HTTP status 200)";
    // When there is no translation, the service's own explanation replaces the general message,
    // with the blanks at its ends removed. The next row shows that it is ignored beside a
    // translation.
    QTest::newRow("responseDetails says why")
        << TestReply::json(
               R"({"responseData": null, "responseDetails": )"
               R"(" no installed pair or chain from en to ar ", "responseStatus": 400})",
               400)
        << "error: no installed pair or chain from en to ar";
    QTest::newRow("responseDetails beside a translation")
        << TestReply::json(R"({"responseData":{"translatedText":"Bonjour"},)"
                           R"("responseDetails":"ok"})")
        << "Bonjour";
    QTest::newRow("error status is read like any reply")
        << TestReply::json(R"({"responseData":{"translatedText":"still read"}})", 500)
        << "still read";
    // Entities are decoded in the whole reply before it is parsed as JSON. The next two rows
    // follow from that order.
    QTest::newRow("entities decoded in the raw reply")
        << TestReply::json(
               R"({"responseData":{"translatedText":"Tom &amp; Jerry&#39;s &lt;b&gt;"}})")
        << "Tom & Jerry's <b>";
    // Decoding turns each &quot; into a bare quote. The JSON string then ends after "say ", and
    // what follows no longer parses.
    QTest::newRow("decoded quote breaks the JSON")
        << TestReply::json(R"({"responseData":{"translatedText":"say &quot;hi&quot;"}})")
        << "error: the translation service sent a reply that is not JSON";
    // The position counts from the start of the raw reply: 35 characters come before the
    // translation, and the ampersand is at index 2 in it, which gives 37.
    QTest::newRow("unknown entity")
        << TestReply::json(R"({"responseData":{"translatedText":"a & b"}})")
        << "error: Invalid HTML encoded character (& ) at position 37";
    QTest::newRow("empty reply") << TestReply::json("")
                                 << "error: the translation service sent a reply that is not JSON";
    QTest::newRow("not found page")
        << TestReply::json("<html>Not Found</html>", 404)
        << "error: the translation service sent a reply that is not JSON";
    QTest::newRow("charset of the reply") << latin1 << QString::fromUtf8("café");
    QTest::newRow("server error page")
        << serverError << "error: the translation service sent a reply that is not JSON";
    QTest::newRow("empty server error with a charset")
        << emptyError << "error: the translation service sent a reply that is not JSON";
    QTest::newRow("body ends with the connection") << noLength << "until close";
}

void TestServiceClient::replies()
{
    QFETCH(TestReply, reply);
    QFETCH(QString, outcome);
    TestHttpServer server;
    // One reply is scripted and no handler is set, so a second request would get the server's 404
    // with "{}" and an outcome that no row expects.
    server.enqueue(reply);
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(Outcome(QStringLiteral("text")), outcome);
}

void TestServiceClient::failures_data()
{
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("outcome");
    TestReply huge = TestReply::translation(QStringLiteral("x"));
    // Three times the 1 MB limit that failures() sets.
    huge.fillBytes = 3 * 1024 * 1024;
    TestReply hugeNoLength = huge;
    // With no length announced the client cannot refuse the reply from its headers and has to
    // count the bytes as they arrive.
    hugeNoLength.sendLength = false;
    TestReply toFile;
    toFile.status = 302;
    toFile.headers = "Location: file:///etc/passwd\r\n";

    QTest::newRow("stall") << TestReply::ofKind(TestReply::Kind::Stall)
                           << "error: the translation service did not answer in time";
    QTest::newRow("reset") << TestReply::ofKind(TestReply::Kind::Reset)
                           << "error: the connection to the translation service broke off";
    QTest::newRow("closed without answer")
        << TestReply::ofKind(TestReply::Kind::Close)
        << "error: the translation service closed the connection without answering";
    QTest::newRow("huge reply") << huge
                                << "error: the translation service sent a reply larger than 1 MB";
    QTest::newRow("huge reply without length")
        << hugeNoLength << "error: the translation service sent a reply larger than 1 MB";
    // The server is on loopback, where redirects are refused anyway. The expected text shows that
    // the complaint about the kind of address comes before that rule.
    QTest::newRow("redirect to a file")
        << toFile
        << "error: the translation service redirected the request to an address that is not "
           "http or https";
}

void TestServiceClient::failures()
{
    QFETCH(TestReply, reply);
    QFETCH(QString, outcome);
    RequestLimits limits;
    // One second keeps the stall row short; the deadline stays at its default.
    limits.stallSeconds = 1;
    limits.maxReplyBytes = 1024 * 1024;
    SetRequestLimits(limits);
    TestHttpServer server;
    server.enqueue(reply);
    // If the client tries again after a failure, it meets the same failure. With the script alone,
    // a second request would get a 404 and hide the error under test.
    server.setHandler([reply](const TestRequest &) { return reply; });
    SetTranslationEndpoint(server.endpoint());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Outcome(QStringLiteral("text")), outcome);
    // Far below the default deadline of 30 seconds, so a failure that is noticed only when the
    // deadline passes does not count.
    QVERIFY2(timer.elapsed() < 5000, "the failure took too long to show");
}

void TestServiceClient::connectionRefused()
{
    const quint16 port = ClosedPort();
    const struct
    {
        QString endpoint;
        QString outcome;
    } rows[] = {
        {QStringLiteral("http://127.0.0.1:%1").arg(port),
         QStringLiteral("error: could not connect to 127.0.0.1:%1").arg(port)},
        {QStringLiteral("ftp://127.0.0.1:%1").arg(port),
         "error: the translation service address must begin with http:// or https://"},
        {QStringLiteral("file:///etc/passwd"),
         "error: the translation service address must begin with http:// or https://"},
    };
    // The ftp row uses the same closed port as the first, yet expects the message about the
    // scheme: the address is judged before a connection is tried.
    for (const auto &row : rows) {
        SetTranslationEndpoint(row.endpoint);
        QCOMPARE(Outcome(QStringLiteral("Hello")), row.outcome);
    }
}

void TestServiceClient::replyLimitScalesWithText()
{
    // 1.5 MB of filler after the translation: too much for a short text, not for one of 40,000
    // characters, which may have up to 2 MB back.
    TestHttpServer server;
    TestReply padded = TestReply::translation(QStringLiteral("x"));
    padded.fillBytes = 1536 * 1024;
    // A handler and not the script, because two requests need the same reply.
    server.setHandler([padded](const TestRequest &) { return padded; });
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(Outcome(QStringLiteral("text")),
             QStringLiteral("error: the translation service sent a reply larger than 1 MB"));
    QCOMPARE(Outcome(QString(40000, u'a')), QStringLiteral("x"));
    RequestLimits limits;
    // The limit has a floor and a ceiling: 10 characters still get 1 MB, 40,000 get 2 MB, and a
    // text of 100 MB gets no more than maxReplyBytes.
    QCOMPARE(ReplyLimitBytes(limits, 10), 1024 * 1024);
    QCOMPARE(ReplyLimitBytes(limits, 40000), 2 * 1024 * 1024);
    QCOMPARE(ReplyLimitBytes(limits, 100 * 1024 * 1024), limits.maxReplyBytes);
}

void TestServiceClient::redirectRules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");
    const QString remote = QStringLiteral("https://translate.example.org/ajax/x?q=a");
    QTest::newRow("same host, other path")
        << remote << "https://translate.example.org/v2?q=a" << true;
    // Host names are compared without regard to case, and the port may change along with the step
    // from http to https.
    QTest::newRow("same host, http to https") << "http://translate.example.org/x"
                                              << "https://TRANSLATE.example.org:8443/x" << true;
    QTest::newRow("other host") << remote << "https://evil.example.net/?q=a" << false;
    QTest::newRow("subdomain is another host")
        << remote << "https://a.translate.example.org/" << false;
    QTest::newRow("same host, other scheme") << remote << "ftp://translate.example.org/" << false;
    QTest::newRow("loopback, same port") << "http://127.0.0.1:2738/x"
                                         << "http://127.0.0.1:2738/y" << false;
    QTest::newRow("localhost") << "http://localhost:2738/x"
                               << "http://localhost:2738/y" << false;
    QTest::newRow("IPv6 loopback") << "http://[::1]:2738/x"
                                   << "http://[::1]:2738/y" << false;
}

void TestServiceClient::redirectRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);
    // The rule is asked directly because TestHttpServer lives on loopback, where redirects are
    // refused. A permitted redirect could not be shown through it.
    QCOMPARE(RedirectAllowed(from, to), followed);
}

// A service on this computer that redirects is not followed, not even to itself: the text goes
// nowhere else.
void TestServiceClient::localRedirectIsNotFollowed()
{
    TestHttpServer server;
    TestReply moved;
    moved.status = 301;
    moved.headers = "Location: /moved/here\r\n";
    server.enqueue(moved);
    // What a client that followed the redirect would receive. The outcome would then be this text,
    // and the server would have counted two requests.
    server.enqueue(TestReply::translation(QStringLiteral("after the move")));
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(Outcome(QStringLiteral("text")),
             QStringLiteral("error: the translation service redirected the request (HTTP 301); a "
                            "service on this computer is never followed elsewhere"));
    QCOMPARE(server.requests().size(), 1);
    for (const char *address :
         {"http://127.0.0.1:1/", "http://localhost:1", "http://[::1]:1", "http://127.255.0.9"})
        QVERIFY2(IsLoopbackAddress(QLatin1String(address)), address);
    for (const char *address : {"http://10.0.0.1", "https://translate.example.org", "http://[::2]"})
        QVERIFY2(!IsLoopbackAddress(QLatin1String(address)), address);
}

// The deadline is the configured seconds for each started block of 10,000 characters: 10,001
// characters make two blocks, so 30 s becomes 60 s. An empty text still counts as one block, and 0
// seconds means no deadline.
void TestServiceClient::deadlines_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("chars");
    QTest::addColumn<qint64>("deadlineMs");
    QTest::newRow("short text") << 30 << 200 << qint64(30000);
    QTest::newRow("10,000 characters") << 30 << 10000 << qint64(30000);
    QTest::newRow("one more") << 30 << 10001 << qint64(60000);
    QTest::newRow("20,000 characters") << 30 << 20000 << qint64(60000);
    QTest::newRow("empty") << 5 << 0 << qint64(5000);
    QTest::newRow("no deadline") << 0 << 20000 << qint64(0);
}

void TestServiceClient::deadlines()
{
    QFETCH(int, seconds);
    QFETCH(int, chars);
    QFETCH(qint64, deadlineMs);
    RequestLimits limits;
    limits.deadlineSeconds = seconds;
    QCOMPARE(RequestDeadlineMs(limits, chars), deadlineMs);
}

// A server that keeps the request waiting ends it at its deadline, long before the stall limit.
void TestServiceClient::deadlineEndsASlowRequest()
{
    SetRequestDeadlineSeconds(1);
    QCOMPARE(CurrentRequestLimits().deadlineSeconds, 1);
    TestHttpServer server;
    server.setHandler(
        [](const TestRequest &) { return TestReply::ofKind(TestReply::Kind::Stall); });
    SetTranslationEndpoint(server.endpoint());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Outcome(QStringLiteral("text")),
             QStringLiteral("error: the translation service did not answer in time"));
    // The lower bound shows that the deadline ended the request and not an earlier error; 900
    // instead of 1000 leaves room for timer rounding.
    QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 5000,
             qPrintable(QString::number(timer.elapsed())));
    // Here 0 brings back the default of 30 seconds, unlike deadlineSeconds = 0 in a RequestLimits,
    // which means no deadline at all.
    SetRequestDeadlineSeconds(0);
    QCOMPARE(CurrentRequestLimits().deadlineSeconds, 30);
}

void TestServiceClient::plainRequestGoesOutAsFormPost()
{
    TestHttpServer server;
    // Text that looks like tags and entities must come back unchanged: the plain request skips the
    // entity decoding that RequestTranslation applies to the raw reply.
    server.enqueue(TestReply::translation(
        QStringLiteral("Use the <br> tag; Bug #39; &quot; tavrelhttp\nsecond line")));
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(RequestPlainTranslation(QStringLiteral("Hello world\nagain & é"), "en", "es"),
             QStringLiteral("Use the <br> tag; Bug #39; &quot; tavrelhttp\nsecond line"));
    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].target, QByteArray("/ajax/services/language/translate"));
    QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The text is encoded as in the GET address, with the newline as %0A and the ampersand as %26,
    // but the fields travel in the body and format=text is added.
    QCOMPARE(requests[0].body,
             QByteArray("v=1.0&q=Hello+world%0Aagain+%26+%C3%A9&langpair=en%7Ces&format=text"));
    QCOMPARE(PlainRequestBody("a b", "en", "fr"),
             QByteArray("v=1.0&q=a+b&langpair=en%7Cfr&format=text"));
}

// The offered limit is taken only when the answer is a success, is JSON and names the service
// "lexorant". Anything else gives the classic profile with 200 characters, even the right name
// under status 500.
void TestServiceClient::serviceProfile_data()
{
    QTest::addColumn<TestReply>("answer");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<int>("maxChars");
    QTest::newRow("Lexorant's own service")
        << TestReply::json(R"({"service": "lexorant", "version": 1, "maxChars": 20000, )"
                           R"("formats": ["text", "html"]})")
        << false << 20000;
    QTest::newRow("a smaller limit")
        << TestReply::json(R"({"service": "lexorant", "maxChars": 5000})") << false << 5000;
    QTest::newRow("not found") << TestReply::json("{}", 404) << true << 200;
    QTest::newRow("another service") << TestReply::json(R"({"service": "other"})") << true << 200;
    QTest::newRow("not JSON") << TestReply::json("<html>hello</html>") << true << 200;
    QTest::newRow("an error status")
        << TestReply::json(R"({"service": "lexorant"})", 500) << true << 200;
}

void TestServiceClient::serviceProfile()
{
    QFETCH(TestReply, answer);
    QFETCH(bool, classic);
    QFETCH(int, maxChars);
    // Profiles are kept per address, and the kernel may hand a new server a port that an earlier
    // row used. A kept profile would then answer for this row's server.
    ForgetServiceProfiles();
    TestHttpServer server;
    server.setProbeHandler([answer](const TestRequest &) { return answer; });
    for (int ask = 0; ask < 2; ++ask) {
        const ServiceProfile profile = ServiceProfileFor(server.endpoint());
        QCOMPARE(profile.classic, classic);
        QCOMPARE(profile.maxChars, maxChars);
        // A classic peer gets one request at a time, Lexorant's own service up to four.
        QCOMPARE(profile.inFlight, classic ? 1 : 4);
    }
    // Asked once, and kept.
    QCOMPARE(server.probes().size(), 1);
    QCOMPARE(server.probes()[0].target, QByteArray("/capabilities"));
    // Nobody there: a classic peer for now, asked again next time.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
    QVERIFY(ServiceProfileFor(closed).classic);
    ForgetServiceProfiles();
}

// A request stops at once when the scope of its thread is cancelled; another thread's request
// goes on.
void TestServiceClient::cancelScopeStopsItsThreadOnly()
{
    TestHttpServer server;
    // The reply depends on the text because the two threads' requests may arrive in either order;
    // a script would hand out replies by arrival.
    server.setHandler([](const TestRequest &request) {
        if (request.param("q") == u"stall")
            return TestReply::ofKind(TestReply::Kind::Stall);
        TestReply reply = TestReply::translation(QStringLiteral("done"));
        // Keeps the second request open while the first is cancelled. The wait belongs in the
        // reply, as the server calls the handler with its mutex held and a sleep here would hold
        // up the other request.
        reply.delayMs = 300;
        return reply;
    });
    SetTranslationEndpoint(server.endpoint());
    std::atomic<bool> cancel{false};
    QString cancelled;
    QString other;
    std::thread first([&] {
        // The scope applies to the thread that creates it, so it is made inside the thread and
        // before the request. The flag it asks is atomic because the main thread sets it
        // meanwhile.
        const RequestCancelScope scope([&cancel] { return cancel.load(); });
        cancelled = Outcome(QStringLiteral("stall"));
    });
    std::thread second([&] { other = Outcome(QStringLiteral("go on")); });
    // Both requests must have reached the server before the cancel; otherwise the first might be
    // stopped before it was sent, and the test would not show a running request being ended.
    QVERIFY(server.waitForRequests(2, 5000));
    QElapsedTimer timer;
    timer.start();
    cancel = true;
    first.join();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    second.join();
    // Both strings are written by the threads without a lock and may be read only now, after both
    // joins.
    QCOMPARE(cancelled, QStringLiteral("error: the translation was cancelled"));
    QCOMPARE(other, QStringLiteral("done"));
}

void TestServiceClient::cancelStopsStalledRequest()
{
    TestHttpServer server;
    server.enqueue(TestReply::ofKind(TestReply::Kind::Stall));
    SetTranslationEndpoint(server.endpoint());
    QString outcome;
    // The request blocks its caller, so it runs on a thread of its own while this one cancels it.
    std::thread request([&outcome] { outcome = Outcome(QStringLiteral("text")); });
    QVERIFY(server.waitForRequests(1, 5000));
    QElapsedTimer timer;
    timer.start();
    // Unlike a RequestCancelScope, this flag reaches requests on other threads. It stays set for
    // the second request below, and cleanup() clears it.
    SetRequestsCancelled(true);
    request.join();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(outcome, QStringLiteral("error: the translation was cancelled"));
    // While cancelled, a new request does not even go out.
    QCOMPARE(Outcome(QStringLiteral("more")),
             QStringLiteral("error: the translation was cancelled"));
    QCOMPARE(server.requests().size(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_serviceclient.moc"
