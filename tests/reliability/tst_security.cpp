// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What outside input can and cannot do: the service address takes only http and https, the text
// stays inside its parameter, and nothing a reply holds is run, opened or fetched.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/StringTable.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Outcome(const QString &text)
{
    try {
        return RequestTranslation(text, QStringLiteral("en"), QStringLiteral("fr"));
    } catch (const TranslationError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

// Records every address something asks the desktop to open.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

const QString NotHttp =
    QStringLiteral("error: the translation service address must begin with http:// or https://");
const QString RedirectedOffHttp = QStringLiteral(
    "error: the translation service redirected the request to an address that is not http or "
    "https");

} // namespace

class TestSecurity : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void otherSchemesRefused_data();
    void otherSchemesRefused();
    void languageCodesNeedNoEncoding();
    void textStaysInsideItsParameter();
    void replyIsShownNeverOpened();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestSecurity::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 2;
    SetRequestsCancelled(false);
}

void TestSecurity::cleanup()
{
    TMyThread::abandonAll(5000);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}

void TestSecurity::otherSchemesRefused_data()
{
    QTest::addColumn<QString>("address");
    for (const char *address : {"file:///etc/passwd", "ftp://127.0.0.1/x",
                                "dict://127.0.0.1:2628/d:x", "gopher://127.0.0.1/",
                                "telnet://127.0.0.1/", "ldap://127.0.0.1/", "smb://127.0.0.1/share",
                                "scp://127.0.0.1/x", "tftp://127.0.0.1/x", "mqtt://127.0.0.1/x"}) {
        QTest::newRow(address) << QString::fromLatin1(address);
    }
}

// Neither as the endpoint nor as the target of a redirect does another scheme get anywhere.
void TestSecurity::otherSchemesRefused()
{
    QFETCH(QString, address);
    SetTranslationEndpoint(address);
    QCOMPARE(Outcome(QStringLiteral("Hello")), NotHttp);

    TestHttpServer server;
    TestReply redirect;
    redirect.status = 302;
    redirect.headers = "Location: " + address.toLatin1() + "\r\n";
    server.setHandler([redirect](const TestRequest &) { return redirect; });
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(Outcome(QStringLiteral("Hello")), RedirectedOffHttp);
    QCOMPARE(server.requests().size(), 1);
}

// Codes go into the address as they are, so every code of the catalogue must be plain letters
// with at most one "-" part.
void TestSecurity::languageCodesNeedNoEncoding()
{
    static const QRegularExpression plain(QStringLiteral("^[a-z]{2,3}(-[A-Za-z]{2,4})?$"));
    for (int language = 1; language <= LanguageCount; ++language) {
        const QString code = LoadText(language);
        QVERIFY2(plain.match(code).hasMatch(), qPrintable(QString::number(language) + u' ' + code));
        QCOMPARE(QString::fromLatin1(PercentEncode(code.toUtf8())), code);
    }
}

// Text made to look like more parameters, a fragment, a header or a second request is sent as
// the text and nothing else.
void TestSecurity::textStaysInsideItsParameter()
{
    const QString text = QStringLiteral(
        "x&langpair=ru%7Cde&v=2#frag\r\nHost: other\r\n\r\nGET /admin HTTP/1.1 ?/../");
    TestHttpServer server;
    server.setHandler([](const TestRequest &) { return TestReply::translation("ok"); });
    SetTranslationEndpoint(server.endpoint());
    QCOMPARE(Outcome(text), QStringLiteral("ok"));

    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    const TestRequest &request = requests.first();
    QVERIFY(request.target.startsWith("/ajax/services/language/translate?v=1.0&q="));
    QVERIFY(request.target.endsWith("&langpair=en%7Cfr"));
    QCOMPARE(request.target.count('&'), 2);
    QCOMPARE(request.target.count('?'), 1);
    QCOMPARE(request.param("q"), text);
    QCOMPARE(request.param("langpair"), QStringLiteral("en|fr"));
    QCOMPARE(request.header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(server.port()));
    QCOMPARE(request.head.count('\n'), 2); // the request line and two headers
}

// A reply full of markup and addresses lands in the pane as plain text; nothing is opened,
// fetched or run, and a failure's text is shown as plain text too.
void TestSecurity::replyIsShownNeverOpened()
{
    OpenRecorder recorder;
    for (const char *scheme : {"file", "http", "https", "mailto", "ftp"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    }
    TestHttpServer server;
    const QString hostile =
        QStringLiteral(
            "<a href=\\\"file:///etc/passwd\\\">x</a><img src=\\\"http://127.0.0.1:%1/img\\\">"
            "<script>alert(1)</script> file:///etc/passwd http://127.0.0.1:%1/page $(rm -rf ~)")
            .arg(server.port());
    server.enqueue(TestReply::json(
        QStringLiteral("{\"responseData\":{\"translatedText\":\"%1\"}}").arg(hostile).toUtf8()));
    TestReply failure =
        TestReply::json("{\"responseData\":null,\"responseDetails\":\"<b>bold</b> <a "
                        "href='http://127.0.0.1:1/'>link</a>\"}");
    server.enqueue(failure);
    SetTranslationEndpoint(server.endpoint());

    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Memo1->setPlainText(QStringLiteral("Hello"));
    window.TransBtnClick();
    QTRY_VERIFY(window.Memo2->toPlainText() != QLatin1String("Translating..."));
    QCOMPARE(window.Memo2->toPlainText(), QString(hostile).remove(u'\\'));

    window.TransBtnClick();
    QTRY_VERIFY(!window.statusLine()->text().isEmpty());
    QCOMPARE(window.statusLine()->textFormat(), Qt::PlainText);
    QVERIFY(window.statusLine()->text().contains(QLatin1String("<b>bold</b>")));

    QTest::qWait(200);
    QCOMPARE(recorder.opened, QStringList());
    // Only the two translation requests reached the server: no image or page was fetched.
    QCOMPARE(server.requests().size(), 2);
    for (const char *scheme : {"file", "http", "https", "mailto", "ftp"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestSecurity test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_security.moc"
