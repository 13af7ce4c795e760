// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The LibreTranslate and DeepL adapters against fakes of their APIs, their language codes, the
// address rule, and routing per pair.

#include "languages/StringTable.h"
#include "services/LanguageHint.h"
#include "services/OnlineService.h"
#include "services/Routing.h"
#include "tests/services/FakeServices.h"
#include "translate/ServiceClient.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <thread>

// Runs the online translation code against fakes inside this process: a FakeApi answers on a
// TestHttpServer, ServiceFor describes the two as an OnlineService, and MakeRequestFn sends text
// through it, so a test can compare the answer with what the fake received. A slot ending in _data
// builds the rows for the slot it is named after. Parsing, address and routing checks work on
// plain values, and one test runs the local service's script to compare pair tables. The retry
// policy and request limits are shared by the whole process, so tests that change them set them
// back.
Q_DECLARE_METATYPE(FakeKind)
Q_DECLARE_METATYPE(RouteChoice)

namespace {
// Gives the catalogue's number for a code, the form in which pair sets and routing take languages.
int Lang(const char *code)
{
    return LanguageOfCode(QString::fromLatin1(code));
}

// Setting the address sends a DeepL service to the fake too; left empty, its host would be derived
// from the key.
OnlineService ServiceFor(const FakeApi &api, const TestHttpServer &server, const QString &key)
{
    OnlineService service;
    service.kind = api.kind == FakeKind::DeepL ? ServiceKind::DeepL : ServiceKind::LibreTranslate;
    service.address = server.endpoint();
    service.key = key;
    return service;
}

// The DeepL fake is created with the key it expects; a test that wants one on the LibreTranslate
// fake sets it afterwards.
std::shared_ptr<FakeApi> MakeFake(FakeKind kind)
{
    return kind == FakeKind::DeepL ? FakeApi::deepL(QStringLiteral("k-123:fx"))
                                   : FakeApi::libreTranslate();
}

// Turns the adapter's exception into text. On success *error is left as it was, so callers pass an
// empty string and read an empty one as "no failure". The pointer must not be null.
QString Translate(const OnlineService &service, const ServiceLanguages &languages,
                  const QString &text, const char *source, const char *target, QString *error)
{
    try {
        return MakeRequestFn(service, languages)(text, QString::fromLatin1(source),
                                                 QString::fromLatin1(target));
    } catch (const TranslationError &e) {
        *error = e.message();
        return QString();
    }
}
} // namespace

class TestOnlineServices : public QObject
{
    Q_OBJECT

private slots:
    // Two retries make at most three requests for one text, the number the "429 until it gives up"
    // row expects. Waits of 10 to 100 ms keep the repeated attempts short.
    void initTestCase()
    {
        RetryPolicy quick;
        quick.retries = 2;
        quick.firstDelayMs = 10;
        quick.maxDelayMs = 100;
        SetRetryPolicy(quick);
    }

    // Each service, each documented answer: the translation or the service's error in words.
    void adapters_data()
    {
        QTest::addColumn<FakeKind>("kind");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("expected");
        // An empty error means that the request must succeed, except in the "limit" rows, which
        // adapters() checks on their own.
        QTest::addColumn<QString>("error");
        // The number of HTTP requests the fake must have seen, which shows whether an answer was
        // retried.
        QTest::addColumn<int>("requests");
        const FakeKind lt = FakeKind::LibreTranslate;
        const FakeKind dl = FakeKind::DeepL;
        for (const FakeKind kind : {lt, dl}) {
            const QString name =
                kind == dl ? QStringLiteral("DeepL") : QStringLiteral("LibreTranslate");
            const QByteArray n = name.toLatin1();
            QTest::newRow(n + " translates") << kind << "ok"
                                             << "Hallo"
                                             << "" << 1;
            // A refused key is not retried, since asking again would not change the answer. The
            // error starts with the service's name, as in "DeepL: ".
            QTest::newRow(n + " bad key") << kind << "badkey"
                                          << "" << name + ": " << 1;
            // One 429 and then the translation: two requests.
            QTest::newRow(n + " 429 then answers") << kind << "busy1"
                                                   << "Hallo"
                                                   << "" << 2;
            // Nine 429 replies are more than the three attempts allowed, so the adapter stops with
            // the busy answer still standing.
            QTest::newRow(n + " 429 until it gives up") << kind << "busy9"
                                                        << ""
                                                        << "too many requests" << 3;
            // A 500 ends the job after one request, unlike a 429.
            QTest::newRow(n + " server error") << kind << "broken"
                                               << ""
                                               << "failed (HTTP 500" << 1;
            // The error column stays empty because the two services word this refusal differently.
            QTest::newRow(n + " over its limit") << kind << "limit"
                                                 << ""
                                                 << "" << 1;
            QTest::newRow(n + " empty text sends nothing") << kind << "empty"
                                                           << ""
                                                           << "" << 0;
        }
        // Only the DeepL fake is given a quota row. Its answer is final, so one request is
        // expected.
        QTest::newRow("DeepL quota used up") << dl << "quota"
                                             << ""
                                             << "quota of the key" << 1;
    }

    // Each scenario word changes one thing, in the fake, the key or the text; the rest stays a
    // plain "Hello" from English to German. After the call the failure text, the translation and
    // the recorded requests are compared with the row.
    void adapters()
    {
        QFETCH(FakeKind, kind);
        QFETCH(QString, scenario);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        QFETCH(int, requests);
        auto api = MakeFake(kind);
        // With a key of its own, the LibreTranslate fake has something to hold the wrong key of
        // the "badkey" row against.
        if (kind == FakeKind::LibreTranslate)
            api->key = QStringLiteral("lt-key");
        // Copied before the scenarios, so "badkey" changes what the client sends and not what the
        // fake expects.
        QString key = api->key;
        QString text = QStringLiteral("Hello");
        if (scenario == u"badkey")
            key = QStringLiteral("wrong:fx");
        // The digit after "busy" is the number of 429 replies: "busy1" gives 1 and "busy9" gives
        // 9.
        if (scenario.startsWith(u"busy"))
            api->busyReplies = scenario.mid(4).toInt();
        api->broken = scenario == u"broken";
        api->quotaUsed = scenario == u"quota";
        if (scenario == u"limit") {
            // 300 characters against a limit of 100. The client has not fetched the limit, so the
            // text goes out whole and the refusal comes from the service.
            api->charLimit = 100;
            text = QString(300, u'a');
        }
        if (scenario == u"empty")
            text.clear();
        TestHttpServer server;
        api->serveOn(server);
        const OnlineService service = ServiceFor(*api, server, key);
        QString failure;
        // An empty ServiceLanguages stands for a list that was not fetched. The adapter has to
        // manage without it, and the request count holds translations alone.
        const QString got = Translate(service, ServiceLanguages(), text, "en", "de", &failure);
        if (scenario == u"limit") {
            // The service's own words come through: LibreTranslate's limit, DeepL's 413.
            QVERIFY2(failure.contains(kind == FakeKind::DeepL ? "too long" : "exceeds text limit"),
                     qPrintable(failure));
        } else if (error.isEmpty()) {
            // Checked before the text, so a failed row reports the service's error and not just an
            // empty translation. The "empty" row also passes here: no text, no error, no request.
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(got, expected);
        } else {
            QVERIFY2(failure.contains(error), qPrintable(failure));
        }
        // An error in general is not enough here; the message has to mention the key so that the
        // user knows what to correct.
        if (scenario == u"badkey")
            QVERIFY2(failure.contains("key"), qPrintable(failure));
        QCOMPARE(server.requests().size(), requests);
        // Keys travel as each API wants them and never in the address.
        for (const TestRequest &request : server.requests()) {
            // An empty byte array is contained in every target, so an empty key needs the second
            // condition to pass.
            QVERIFY(!request.target.contains(key.toUtf8()) || key.isEmpty());
            if (kind == FakeKind::DeepL)
                QCOMPARE(request.header("Authorization"), "DeepL-Auth-Key " + key.toUtf8());
        }
    }

    // A Retry-After of the service is honoured up to the policy's longest wait.
    void retryAfterIsHonoured()
    {
        auto api = FakeApi::libreTranslate();
        api->busyReplies = 1;
        // The service asks for one second, more than the 400 ms set below, so the policy's limit
        // decides the wait.
        api->retryAfter = 1;
        TestHttpServer server;
        api->serveOn(server);
        RetryPolicy policy = CurrentRetryPolicy();
        policy.maxDelayMs = 400;
        SetRetryPolicy(policy);
        QElapsedTimer timer;
        timer.start();
        QString failure;
        QCOMPARE(Translate(ServiceFor(*api, server, {}), {}, QStringLiteral("Hello"), "en", "de",
                           &failure),
                 QStringLiteral("Hallo"));
        // Without the header the first wait would be about 10 ms, so 350 ms shows that it was
        // read. The 50 ms below the 400 ms limit leave room for timer inaccuracy.
        QVERIFY(timer.elapsed() >= 350); // waited, but no longer than the policy allows
        // Back to the limit from initTestCase for the slots that follow.
        policy.maxDelayMs = 100;
        SetRetryPolicy(policy);
    }

    // A job that stops (or whose earlier chunk failed) cancels the adapter's request on its
    // thread at once: one the service never answers, and the wait before asking again after a
    // 429.
    void stoppedJobCancelsRequest_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("unanswered request") << true;
        QTest::newRow("wait after 429") << false;
    }

    // The request runs on a second thread while this one waits for it to reach the server, raises
    // the flag and joins. The cancelled message and the single request show that the job ended by
    // the flag and not by a timeout or a retry.
    void stoppedJobCancelsRequest()
    {
        QFETCH(bool, stall);
        const RetryPolicy quick = CurrentRetryPolicy();
        RetryPolicy slow = quick;
        // With a 10 s wait after the 429, the job is still waiting when the flag is raised. If the
        // cancel were missed, it would ask again and the request count would rise.
        slow.firstDelayMs = slow.maxDelayMs = 10000;
        SetRetryPolicy(slow);
        const RequestLimits limits = CurrentRequestLimits();
        RequestLimits shortStall = limits;
        shortStall.stallSeconds = 3; // without the cancel, the request ends here
        SetRequestLimits(shortStall);
        TestHttpServer server;
        // One reply is queued: either a connection that stays unanswered or a 429 that sends the
        // adapter into its retry wait.
        server.enqueue(stall ? TestReply::ofKind(TestReply::Kind::Stall)
                             : TestReply::json(R"({"error":"Slowdown"})", 429));
        // The kind stays at its default, LibreTranslate, as savedServices shows when it writes
        // such a service out.
        OnlineService service;
        service.address = server.endpoint();
        // Atomic because this thread writes it while the job's thread reads it.
        std::atomic<bool> stopped{false};
        QString failure;
        std::thread job([&] {
            // Built inside the thread, because the cancel check applies to requests of the thread
            // that sets it, and kept alive until Translate returns.
            const RequestCancelScope scope([&] { return stopped.load(); });
            Translate(service, ServiceLanguages(), QStringLiteral("Hello"), "en", "de", &failure);
        });
        // Waiting for the request makes sure that the flag interrupts work under way and not a
        // call that has yet to start. The result is only stored here: a failing QVERIFY would
        // return with the thread still joinable, and destroying such a std::thread ends the
        // program.
        const bool arrived = server.waitForRequests(1, 5000);
        stopped = true;
        job.join();
        // Restored before the checks, since a failing check leaves the function and later slots
        // would run with 10 s waits.
        SetRetryPolicy(quick);
        SetRequestLimits(limits);
        QVERIFY(arrived);
        // The job's thread wrote this text; reading it after join() needs no lock.
        QCOMPARE(failure, QStringLiteral("the translation was cancelled"));
        QCOMPARE(server.requests().size(), 1);
    }

    // The catalogue's codes go out as each service knows them, from the service's own list.
    void codes_data()
    {
        QTest::addColumn<FakeKind>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // Source and target as the fake records them, joined by ">", in the service's own codes.
        QTest::addColumn<QString>("sent");
        const FakeKind lt = FakeKind::LibreTranslate;
        const FakeKind dl = FakeKind::DeepL;
        // English goes out as EN-US when it is the target and as plain EN when it is the source,
        // as the next rows show.
        QTest::newRow("DeepL English target has a variant") << dl << "de"
                                                            << "en"
                                                            << "DE>EN-US";
        QTest::newRow("DeepL Portuguese target") << dl << "en"
                                                 << "pt"
                                                 << "EN>PT-PT";
        QTest::newRow("DeepL Simplified Chinese") << dl << "en"
                                                  << "zh-CN"
                                                  << "EN>ZH-HANS";
        QTest::newRow("DeepL Traditional Chinese") << dl << "en"
                                                   << "zh-TW"
                                                   << "EN>ZH-HANT";
        // The script matters for the target alone: zh-TW as source is sent as ZH.
        QTest::newRow("DeepL Chinese source has none") << dl << "zh-TW"
                                                       << "ja"
                                                       << "ZH>JA";
        // The catalogue's "no" matches the service's NB, so the adapter has to translate the code
        // in both directions: when reading the list and when sending.
        QTest::newRow("DeepL Norwegian is Bokmal") << dl << "no"
                                                   << "de"
                                                   << "NB>DE";
        QTest::newRow("LibreTranslate Simplified Chinese") << lt << "en"
                                                           << "zh-CN"
                                                           << "en>zh-Hans";
        QTest::newRow("LibreTranslate Traditional Chinese") << lt << "en"
                                                            << "zh-TW"
                                                            << "en>zh-Hant";
        // The catalogue keeps the older code "iw" for Hebrew, while the service lists "he".
        QTest::newRow("LibreTranslate Hebrew") << lt << "iw"
                                               << "en"
                                               << "he>en";
        QTest::newRow("LibreTranslate Norwegian") << lt << "no"
                                                  << "de"
                                                  << "nb>de";
    }

    // Fetches the fake's language list first, because the codes to send are taken from it, then
    // translates one text and compares the codes the fake received.
    void codes()
    {
        QFETCH(FakeKind, kind);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, sent);
        auto api = MakeFake(kind);
        TestHttpServer server;
        api->serveOn(server);
        const OnlineService service = ServiceFor(*api, server, api->key);
        const ServiceLanguages languages = FetchLanguages(service);
        QVERIFY(languages.known);
        // Checked in catalogue numbers, so a code the parser did not recognise fails here and not
        // as a confusing translation error.
        QVERIFY(languages.pairs.has(LanguageOfCode(source), LanguageOfCode(target)));
        // The fake puts the target code it received in front of the text: for "EN>PT-PT" the part
        // after ">" is PT-PT, so the answer is "[PT-PT] Good day".
        QCOMPARE(MakeRequestFn(service, languages)(QStringLiteral("Good day"), source, target),
                 QStringLiteral("[%1] Good day").arg(sent.section(u'>', 1)));
        // Comparing the whole list also proves that exactly one translation was asked for.
        QCOMPARE(api->asked, QStringList{sent + QStringLiteral(":Good day")});
    }

    // Which of the 52 each service offers, read from its list.
    void offeredLanguages()
    {
        auto deepl = FakeApi::deepL(QStringLiteral("k"));
        // DeepL has separate lists: the first holds the source languages, the second the targets.
        // A pair exists when its source is in the first and its target in the second.
        const ServiceLanguages fromDeepL = ParseDeepLLanguages(
            R"([{"language":"EN"},{"language":"ZH"},{"language":"DE"}])",
            R"([{"language":"EN-GB"},{"language":"ZH-HANT"},{"language":"DE"}])");
        QVERIFY(fromDeepL.pairs.has(Lang("de"), Lang("en")));
        QVERIFY(fromDeepL.pairs.has(Lang("en"), Lang("zh-TW")));
        QVERIFY(!fromDeepL.pairs.has(Lang("en"), Lang("zh-CN"))); // no simplified target
        QVERIFY(fromDeepL.pairs.has(Lang("zh-CN"), Lang("de")));  // ZH source takes both
        // The variant comes from the list: EN-GB is the one offered here, whereas the fake's list
        // in codes() leads to EN-US.
        QCOMPARE(fromDeepL.targetCodes[Lang("en")], QStringLiteral("EN-GB"));

        // LibreTranslate's targets per source count; the local service's own codes are known.
        const ServiceLanguages fromLibre = ParseLibreTranslateLanguages(
            R"([{"code":"en","name":"English","targets":["es","iw"]},
                {"code":"es","name":"Spanish","targets":["en"]},
                {"code":"iw","name":"Hebrew","targets":[]}])");
        // The pairs follow the targets of each entry: en leads to es and iw, es to en, and iw to
        // nothing.
        QVERIFY(fromLibre.pairs.has(Lang("en"), Lang("es")));
        QVERIFY(ParseLibreTranslateLanguages(R"([{"code":"be","targets":["ru"]}])")
                    .pairs.has(Lang("be"), Lang("ru"))); // a target without an entry
        QVERIFY(fromLibre.pairs.has(Lang("en"), Lang("iw")));
        // Both languages are listed, but es does not name iw as a target, so the parser must not
        // combine sources and targets freely.
        QVERIFY(!fromLibre.pairs.has(Lang("es"), Lang("iw")));
        QVERIFY(!fromLibre.pairs.has(Lang("iw"), Lang("en")));
        // The union over the sources, with each language once: en comes from es, while es and iw
        // come from en.
        QCOMPARE(fromLibre.pairs.targets(), (QList<int>{Lang("en"), Lang("es"), Lang("iw")}));
        // An error object or a web page in place of a list has to throw. Read as an empty list, it
        // would look like a service that offers nothing.
        QVERIFY_THROWS_EXCEPTION(TranslationError, ParseLibreTranslateLanguages("{\"error\":1}"));
        QVERIFY_THROWS_EXCEPTION(TranslationError, ParseDeepLLanguages("<html>", "[]"));
    }

    // A LibreTranslate server's character limit makes the chunks of its jobs.
    void charLimitOfTheServer()
    {
        // Follows the limit from the fake's answer through FetchLanguages into the route's
        // profile, which sets the size of the chunks.
        auto api = FakeApi::libreTranslate();
        api->charLimit = 500;
        TestHttpServer server;
        api->serveOn(server);
        ServicesState state;
        state.services = {ServiceFor(*api, server, {})};
        // Stored at the same position as its service, since the two lists are matched by index.
        state.languages = {FetchLanguages(state.services[0])};
        QCOMPARE(state.languages[0].charLimit, 500);
        // English to German has no offline pair, so the route has to go to the service. The empty
        // Route() passed for offline is not used.
        const Route route = RouteFor(Lang("en"), Lang("de"), state, Route(), 1);
        QCOMPARE(route.profile.maxChars, 500);
        QVERIFY(!route.profile.classic);
        // Without a limit from the server a LibreTranslate chunk is 2000 characters; the 500 above
        // replaced it.
        QCOMPARE(ProfileOf(ServiceKind::LibreTranslate).maxChars, 2000);
        // A reported limit cannot raise the chunk size without bound: 99999 becomes 5000.
        QCOMPARE(ProfileOf(ServiceKind::DeepL, 99999).maxChars, 5000);
    }

    // One call both fills the language list and returns a sample translation, so a good result
    // shows that the address and the translation route work. A server that fails has to throw, not
    // return an empty text.
    void testButtonRequest()
    {
        auto api = FakeApi::libreTranslate();
        TestHttpServer server;
        api->serveOn(server);
        ServiceLanguages languages;
        QCOMPARE(TestService(ServiceFor(*api, server, {}), &languages), QStringLiteral("Hallo"));
        QVERIFY(languages.known);
        QCOMPARE(server.requests().size(), 3); // the list, the limit, then one word
        // The same fake now answers with errors, which stands for a service that breaks after it
        // was set up.
        api->broken = true;
        QVERIFY_THROWS_EXCEPTION(TranslationError,
                                 TestService(ServiceFor(*api, server, {}), &languages));
    }

    void deepLHostByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::newRow("free key") << "0a1b2c3d-0000-1111-2222-333344445555:fx"
                                  << "https://api-free.deepl.com";
        QTest::newRow("pro key") << "0a1b2c3d-0000-1111-2222-333344445555"
                                 << "https://api.deepl.com";
        // The ending decides, not the mere presence of "fx", so this key belongs to the pro host.
        QTest::newRow("fx inside is no free key") << "fx:abc"
                                                  << "https://api.deepl.com";
        // The key is trimmed before its ending is looked at; otherwise the blank after ":fx" would
        // send a free key to the pro host.
        QTest::newRow("blanks around") << " abc:fx "
                                       << "https://api-free.deepl.com";
    }

    // With no address set, the host follows from the key. An address that is set wins over the
    // key, and its trailing slash is dropped so that paths can be appended without doubling it.
    void deepLHostByKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, address);
        QCOMPARE(DeepLAddressForKey(key), address);
        OnlineService service;
        service.kind = ServiceKind::DeepL;
        service.key = key;
        QCOMPARE(ServiceAddress(service), address);
        service.address = QStringLiteral("http://127.0.0.1:2871/");
        QCOMPARE(ServiceAddress(service), QStringLiteral("http://127.0.0.1:2871"));
    }

    // The rule in rows: https may go to any host, while plain http is limited to loopback and
    // private network addresses, where the key and the text do not cross the internet.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << "https://translate.example.org" << true;
        QTest::newRow("https with path") << "https://example.org/lt" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:5000" << true;
        QTest::newRow("http localhost") << "http://localhost:5000" << true;
        QTest::newRow("http ::1") << "http://[::1]:5000" << true;
        QTest::newRow("http name under localhost") << "http://lt.localhost:5000" << true;
        // An IPv4 address written inside an IPv6 one is judged by the IPv4 part, here 127.0.0.1.
        QTest::newRow("http mapped loopback") << "http://[::ffff:127.0.0.1]:5000" << true;
        QTest::newRow("http 192.168") << "http://192.168.1.20:5000" << true;
        QTest::newRow("http 10/8") << "http://10.1.2.3" << true;
        QTest::newRow("http 172.16/12") << "http://172.31.0.1" << true;
        QTest::newRow("http 172.32 is public") << "http://172.32.0.1" << false;
        QTest::newRow("http ULA") << "http://[fd00::5]:5000" << true;
        QTest::newRow("http public address") << "http://8.8.8.8" << false;
        QTest::newRow("http host name") << "http://translate.example.org" << false;
        // This is a host name that merely begins like a private address; a test on the leading
        // text would let it through.
        QTest::newRow("http name ending in a private number")
            << "http://10.0.0.1.example.org" << false;
        // Refused even with https: the address is saved as plain text, while keys are kept out of
        // it.
        QTest::newRow("user in address") << "https://me:pw@example.org" << false;
        QTest::newRow("query") << "https://example.org/?x=1" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // AddressProblem returns the reason for a refusal, so an empty text means that the address
        // is allowed.
        QCOMPARE(AddressProblem(address).isEmpty(), allowed);
    }

    // A refused address is never contacted, whatever the settings file says.
    void refusedAddressSendsNothing()
    {
        OnlineService service;
        service.address = QStringLiteral("http://8.8.8.8:9");
        QString failure;
        Translate(service, {}, QStringLiteral("Hello"), "en", "de", &failure);
        QVERIFY2(failure.contains("https://"), qPrintable(failure));
    }

    // Routing as a table: pair x configured services x preference -> translator.
    void routing_data()
    {
        // Written "source-target" in catalogue codes, with 0 as the source when no language is
        // selected.
        QTest::addColumn<QString>("pair");
        // One letter for each service, in the user's order. The index in the expected choice
        // counts positions in this string.
        QTest::addColumn<QString>("services");
        QTest::addColumn<bool>("preferOnline");
        QTest::addColumn<RouteChoice>("expected");
        // The index -1 goes with the routes that use no online service.
        const RouteChoice offline{RouteKind::Offline, -1};
        const RouteChoice none{RouteKind::None, -1};
        const RouteChoice first{RouteKind::Online, 0};
        const RouteChoice second{RouteKind::Online, 1};
        // Services: "L" a LibreTranslate offering en, de, fr, es; "D" a DeepL offering en, de,
        // ja; "l"/"d" the same switched off.
        QTest::newRow("direct offline pair, nothing configured") << "en-es"
                                                                 << "" << false << offline;
        QTest::newRow("chain offline, nothing configured") << "en-fr"
                                                           << "" << false << offline;
        QTest::newRow("no offline, nothing configured") << "en-de"
                                                        << "" << false << none;
        QTest::newRow("no offline, LibreTranslate") << "en-de"
                                                    << "L" << false << first;
        QTest::newRow("offline wins over a service") << "en-es"
                                                     << "L" << false << offline;
        QTest::newRow("chain wins over a service") << "en-fr"
                                                   << "LD" << false << offline;
        QTest::newRow("prefer online flips it") << "en-es"
                                                << "L" << true << first;
        QTest::newRow("prefer online, chain pair") << "en-fr"
                                                   << "L" << true << first;
        QTest::newRow("first service in order") << "en-de"
                                                << "LD" << false << first;
        QTest::newRow("order is the user's") << "en-de"
                                             << "DL" << false << first;
        // The LibreTranslate at index 0 has no Japanese, so the choice moves on to the DeepL at
        // index 1.
        QTest::newRow("first that offers it") << "en-ja"
                                              << "LD" << false << second;
        // The switched-off service keeps its place in the list, so the DeepL is still index 1 and
        // not 0.
        QTest::newRow("switched off is skipped") << "en-de"
                                                 << "lD" << false << second;
        QTest::newRow("all switched off") << "en-de"
                                          << "ld" << false << none;
        QTest::newRow("nobody offers it") << "en-ko"
                                          << "LD" << false << none;
        // Neither service has Catalan, so the preference for online gives way to the offline pair
        // and does not end in "none".
        QTest::newRow("prefer online, none offers, offline") << "es-ca"
                                                             << "LD" << true << offline;
        // There is nothing to translate here, so the text must not go to a service, although both
        // list German.
        QTest::newRow("same language stays offline") << "de-de"
                                                     << "LD" << false << offline;
        QTest::newRow("no selection stays offline") << "0-de"
                                                    << "LD" << false << offline;
    }

    // Builds the state from the row's letters and checks it twice: ChooseRoute makes the bare
    // decision from pair sets, and RouteFor has to reach the same one and attach a request, a
    // profile or a message to it.
    void routing()
    {
        QFETCH(QString, pair);
        QFETCH(QString, services);
        QFETCH(bool, preferOnline);
        QFETCH(RouteChoice, expected);
        // 0 means "no selection" and is not a language code, so it is not looked up.
        const int source =
            pair.section(u'-', 0, 0) == u"0" ? 0 : LanguageOfCode(pair.section(u'-', 0, 0));
        const int target = LanguageOfCode(pair.section(u'-', 1));
        ServicesState state;
        state.preferOnline = preferOnline;
        for (const QChar c : services) {
            OnlineService service;
            service.kind = c.toLower() == u'd' ? ServiceKind::DeepL : ServiceKind::LibreTranslate;
            // onlinePairs() gives a service without a usable address, or a DeepL without a key, no
            // pairs at all, so both are filled in. Nothing is sent there, because the request is
            // only tested for being set.
            service.address = QStringLiteral("http://127.0.0.1:9");
            service.key = QStringLiteral("k");
            service.enabled = c.isUpper();
            ServiceLanguages languages;
            // Without this the service would count as offering every pair, and the rows about
            // missing languages would mean nothing.
            languages.known = true;
            const QStringList offered = service.kind == ServiceKind::DeepL
                                            ? QStringList{"en", "de", "ja"}
                                            : QStringList{"en", "de", "fr", "es"};
            for (const QString &a : offered)
                for (const QString &b : offered)
                    languages.pairs.add(LanguageOfCode(a), LanguageOfCode(b));
            // Both lists grow together, because a service and its languages share one index.
            state.services << service;
            state.languages << languages;
        }
        // The offline pairs stay as ServicesState sets them up, which is why rows with no service
        // can still expect an offline route.
        const RouteChoice got =
            ChooseRoute(source, target, state.offline, state.onlinePairs(), state.preferOnline);
        QCOMPARE(int(got.kind), int(expected.kind));
        QCOMPARE(got.service, expected.service);

        Route offlineRoute;
        offlineRoute.profile.name = QStringLiteral("offline");
        offlineRoute.request = [](const QString &, const QString &, const QString &) {
            return QStringLiteral("offline");
        };
        const Route route = RouteFor(source, target, state, offlineRoute, 1);
        QCOMPARE(int(route.kind), int(expected.kind));
        // A pair nobody can translate has no request, so callers have to test for one before they
        // call it.
        QCOMPARE(bool(route.request), expected.kind != RouteKind::None);
        // The index is used only for an online route; in the other cases it is -1 and would be out
        // of range.
        if (expected.kind == RouteKind::Online)
            QCOMPARE(route.profile.name, ServiceName(state.services[got.service].kind));
        if (expected.kind == RouteKind::None)
            QVERIFY2(route.message.contains(u"Options > Translation services"),
                     qPrintable(route.message));
    }

    void needsOnlineMessage()
    {
        // The last argument selects the interface language: 1 gives the English sentence, 2 below
        // the French one.
        QCOMPARE(NeedsOnlineMessage(Lang("en"), Lang("de"), 1),
                 QStringLiteral("English → German needs an online service: Options > "
                                "Translation services"));
        // In another interface language, with that language's names.
        const QString french = NeedsOnlineMessage(Lang("en"), Lang("de"), 2);
        QVERIFY2(french.contains(u"anglais") && french.contains(u"allemand"), qPrintable(french));
    }

    // A service whose list has not come in is assumed to offer every pair; a DeepL without a
    // key, or an address that may not be used, offers none.
    void unusableServices()
    {
        // No language lists are put into the state, so onlinePairs() has to work from the services
        // alone: the DeepL has no key, the second address is plain http to a public host, and the
        // third is in a private network.
        ServicesState state;
        OnlineService deepl;
        deepl.kind = ServiceKind::DeepL;
        OnlineService libre;
        libre.address = QStringLiteral("http://8.8.8.8");
        OnlineService home;
        home.address = QStringLiteral("http://192.168.0.2:5000");
        state.services = {deepl, libre, home};
        const QList<PairSet> pairs = state.onlinePairs();
        QVERIFY(pairs[0].isEmpty());
        QVERIFY(pairs[1].isEmpty());
        QVERIFY(pairs[2] == PairSet::all());
        QCOMPARE(TargetReach(Lang("en"), Lang("es"), state), RouteKind::Offline);
        // There is no offline pair for this, so the home server, taken to offer everything, makes
        // it reachable.
        QCOMPARE(TargetReach(Lang("en"), Lang("de"), state), RouteKind::Online);
        // With just the DeepL left, which has no key, the same pair cannot be reached.
        state.services = {deepl};
        QCOMPARE(TargetReach(Lang("en"), Lang("de"), state), RouteKind::None);
    }

    // The built-in offline table is the one the local service prints.
    void offlineTableMatchesService()
    {
        // The script is found through an environment variable that whoever runs the test has to
        // set to the source tree.
        const QString root = qEnvironmentVariable("LEXORANT_SOURCE_DIR");
        QProcess process;
        process.start(
            QStringLiteral("/usr/bin/python3"),
            {root + QStringLiteral("/service/server.py"), QStringLiteral("--list-pairs")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QString table;
        // The service prints a table with cells between bars. A row such as "| en | es, fr |"
        // splits into four cells, the outer two empty, and becomes "en:es,fr;", the form
        // ParseOfflinePairs reads.
        for (const QString &line :
             QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
            const QStringList cells = line.split(u'|');
            // Skips lines that are no table row, the heading that starts with "From" and the line
            // of dashes below it.
            if (cells.size() < 4 || cells[1].trimmed() == u"From" || cells[1].startsWith(u"-"))
                continue;
            table += cells[1].trimmed() + u':' + QString(cells[2]).remove(u' ') + u';';
        }
        // Tells a changed table layout, where no row was recognised, from a real difference
        // between the two tables.
        QVERIFY(!table.isEmpty());
        QVERIFY(ParseOfflinePairs(table) == BuiltInOfflinePairs());
        // The routing rows rely on these two: en-fr can be done offline and en-de cannot.
        QVERIFY(BuiltInOfflinePairs().has(Lang("en"), Lang("fr")));
        QVERIFY(!BuiltInOfflinePairs().has(Lang("en"), Lang("de")));
    }

    // CLD2's reliable answers only, in the catalogue's codes.
    void languageHint_data()
    {
        QTest::addColumn<QString>("text");
        // An empty code means that no language may be suggested.
        QTest::addColumn<QString>("code");
        QTest::newRow("French") << "Le chat dort sur le canapé pendant que les enfants jouent "
                                   "dans le jardin avec leurs amis."
                                << "fr";
        QTest::newRow("German") << "Der Hund schläft im Garten, während die Kinder mit ihren "
                                   "Freunden draußen spielen."
                                << "de";
        QTest::newRow("Hebrew is iw") << "החתול ישן על הספה בזמן שהילדים משחקים בגינה עם החברים "
                                         "שלהם כל אחר הצהריים."
                                      << "iw";
        QTest::newRow("Traditional Chinese") << "我們今天在學校學習了很多關於歷史和地理的知識，"
                                                "老師講得非常清楚，大家都聽得很認真。"
                                             << "zh-TW";
        // A French word, but a single one gives no reliable answer, and a wrong hint would be
        // worse than none.
        QTest::newRow("too short") << "Bonjour"
                                   << "";
        QTest::newRow("no letters") << "1234 5678 90 !!! ??? ... 1234 5678 90"
                                    << "";
    }

    // Checks detection itself first, then the hint built on it, which also depends on the language
    // chosen as source.
    void languageHint()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // 0 stands for "no language", so an empty code is not looked up.
        const int expected = code.isEmpty() ? 0 : LanguageOfCode(code);
        QCOMPARE(DetectTextLanguage(text), expected);
        // Offered only when it differs from the source picker's language.
        QCOMPARE(HintLanguage(text, Lang("en")), expected);
        // With the detected language already selected there is nothing to suggest, so the hint is
        // 0.
        if (expected != 0)
            QCOMPARE(HintLanguage(text, expected), 0);
    }

    // Writes two services to the settings text and reads them back. Order, kind, address and the
    // on/off state must survive, while the keys must not appear in the text.
    void savedServices()
    {
        OnlineService libre;
        libre.address = QStringLiteral("http://10.0.0.5:5000");
        libre.key = QStringLiteral("secret-key");
        OnlineService deepl;
        deepl.kind = ServiceKind::DeepL;
        deepl.enabled = false;
        deepl.key = QStringLiteral("secret:fx");
        const QString text = ServicesToText({deepl, libre});
        // A leading "-" marks a service as switched off, ";" separates the services, and an
        // address follows its name after a blank. The DeepL has no address of its own, so its name
        // stands alone.
        QCOMPARE(text, QStringLiteral("-DeepL;LibreTranslate http://10.0.0.5:5000"));
        QVERIFY(!text.contains(u"secret")); // keys live in the keyring only
        // An entry of unknown kind is dropped without disturbing the others, so two services come
        // back from three entries.
        const QList<OnlineService> back = ServicesFromText(text + QStringLiteral(";Babel x"));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].kind, ServiceKind::DeepL);
        QVERIFY(!back[0].enabled);
        QCOMPARE(back[1].address, libre.address);
        // Services read from the settings come without a key, so it has to be added from elsewhere
        // before they are used.
        QVERIFY(back[1].key.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOnlineServices)
#include "tst_onlineservices.moc"
