// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fakes of the online translation APIs on top of TestHttpServer, each answering as its
// documentation says, errors and limits included:
//   LibreTranslate  POST /translate (JSON or form: q, source, target, format, api_key) gives
//                   {"translatedText"}; GET /languages gives [{code, name, targets}]; errors
//                   {"error"} with 400 (bad request, unsupported language, over the character
//                   limit), 403 (API key), 429 (rate limit), 500.
//   DeepL           POST /v2/translate with "Authorization: DeepL-Auth-Key KEY", JSON {text: [..],
//                   source_lang, target_lang} gives {"translations": [{detected_source_language,
//                   text}]}; GET /v2/languages?type=source|target; errors {"message"} with 400,
//                   403 (key), 413 (request too large), 429, 456 (quota used up).
// A translation is the dictionary's word where it has one ("Hello" into German: "Hallo"), else
// "[<target>] <text>".

#include "tests/support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

// Chooses the protocol in answer(), and with it how codes and charLimit are read.
enum class FakeKind {
    LibreTranslate,
    DeepL,
};

// Set the plain fields before serving: the handlers read them without the lock and change just the
// mutable members. The mutex makes the struct uncopyable, so the factories hand out shared
// pointers.
struct FakeApi
{
    FakeKind kind = FakeKind::LibreTranslate;
    // The key the service wants; empty: none (LibreTranslate only).
    QString key;
    // The most characters of a LibreTranslate text, 0 for no limit; DeepL's bytes of a body.
    int charLimit = 0;
    // The first this many translation requests are answered 429.
    int busyReplies = 0;
    // With 429: the Retry-After header's seconds, -1 for none.
    int retryAfter = -1;
    // Answered with 456 by the DeepL side; the LibreTranslate side does not look at it.
    bool quotaUsed = false;
    // Gives a 500 on translation requests, after the 429 check, so busyReplies are used up first.
    bool broken = false;
    // LibreTranslate: codes it offers (every one into every other). DeepL: source and target
    // codes.
    QStringList codes;
    // Kept apart from codes because targets have regional forms: "EN" is accepted as a source but
    // refused as a target, where "EN-GB" or "EN-US" is wanted.
    QStringList deeplTargets;

    // Guards translations and asked. Hold it to read them while the server may still be answering.
    mutable QMutex mutex;
    // Counts the requests that reach busy(), including those then answered with an error. Requests
    // refused earlier, such as for a wrong key, are not counted.
    mutable int translations = 0;
    // Every text and pair it was asked for: "source>target:text".
    mutable QStringList asked;

    static std::shared_ptr<FakeApi> libreTranslate()
    {
        auto api = std::make_shared<FakeApi>();
        api->codes = {"en",      "de", "fr",    "es", "ja", "zh-Hans",
                      "zh-Hant", "pt", "pt-BR", "he", "nb"};
        return api;
    }

    static std::shared_ptr<FakeApi> deepL(const QString &key)
    {
        auto api = std::make_shared<FakeApi>();
        api->kind = FakeKind::DeepL;
        api->key = key;
        api->codes = {"EN", "DE", "FR", "ES", "JA", "ZH", "PT", "NB", "KO"};
        api->deeplTargets = {"EN-GB",   "EN-US",   "DE",    "FR",    "ES", "JA", "ZH",
                             "ZH-HANS", "ZH-HANT", "PT-PT", "PT-BR", "NB", "KO"};
        return api;
    }

    // The handler keeps a bare this, not a shared pointer, so this object must outlive the
    // server's use of it.
    void serveOn(TestHttpServer &server) const
    {
        server.setHandler([this](const TestRequest &request) { return answer(request); });
    }

    static QString translate(const QString &text, const QString &target)
    {
        // The region is cut off and the case lowered, so "DE" and "de" both find "Hallo". The
        // bracketed form keeps the target as sent: "Hello" into "EN-GB" gives "[EN-GB] Hello".
        const QString base = target.section(u'-', 0, 0).toLower();
        if (text == u"Hello" && base == u"de")
            return QStringLiteral("Hallo");
        if (text == u"Hello" && base == u"fr")
            return QStringLiteral("Bonjour");
        return QStringLiteral("[%1] %2").arg(target, text);
    }

    TestReply answer(const TestRequest &request) const
    {
        return kind == FakeKind::DeepL ? deepLAnswer(request) : libreAnswer(request);
    }

private:
    // The member name is the caller's choice because the services differ: "error" for
    // LibreTranslate, "message" for DeepL.
    static TestReply error(int status, const char *member, const QString &text)
    {
        return TestReply::json(QJsonDocument(QJsonObject{{member, text}}).toJson(), status);
    }

    // True (and counts) when this translation request gets a 429.
    bool busy() const
    {
        const QMutexLocker lock(&mutex);
        // Counted before the comparison: with busyReplies at 2, requests 1 and 2 get a 429 and the
        // third goes through; with 0 none is refused.
        ++translations;
        return translations <= busyReplies;
    }

    TestReply busyReply(const char *member) const
    {
        TestReply reply = error(429, member, QStringLiteral("Too many requests"));
        // A value of 0 still sends the header; a negative one leaves it out. The header line must
        // bring its own line ending.
        if (retryAfter >= 0)
            reply.headers = "Retry-After: " + QByteArray::number(retryAfter) + "\r\n";
        return reply;
    }

    TestReply libreAnswer(const TestRequest &request) const
    {
        // The query is cut off before paths are compared, so "/languages?x=1" matches
        // "/languages".
        const QByteArray path = request.target.left(
            request.target.indexOf("?") < 0 ? request.target.size() : request.target.indexOf("?"));
        if (request.method == "GET" && path == "/languages") {
            QJsonArray list;
            for (const QString &code : codes) {
                QJsonArray targets;
                for (const QString &other : codes) {
                    // A language is not listed as a target of itself.
                    if (other != code)
                        targets << other;
                }
                list << QJsonObject{{"code", code}, {"name", code}, {"targets", targets}};
            }
            return TestReply::json(QJsonDocument(list).toJson());
        }
        // No limit is 0 in charLimit but goes out as -1.
        if (request.method == "GET" && path == "/frontend/settings")
            return TestReply::json(
                QJsonDocument(QJsonObject{{"charLimit", charLimit > 0 ? charLimit : -1},
                                          {"keyRequired", !key.isEmpty()}})
                    .toJson());
        if (request.method != "POST" || path != "/translate")
            return error(404, "error", QStringLiteral("Not Found"));
        QJsonObject fields;
        // A prefix test, so a charset after the type does no harm. A body that does not parse
        // gives an empty object and ends as a missing q.
        if (request.header("Content-Type").startsWith("application/json")) {
            fields = QJsonDocument::fromJson(request.body).object();
        } else {
            // In a form a plus sign means a space, which QUrlQuery does not decode. Replacing it
            // before percent-decoding keeps real plus signs: "a+b%2Bc" becomes "a b+c".
            const QUrlQuery form(QString::fromUtf8(request.body).replace(u'+', u' '));
            for (const auto &[name, value] : form.queryItems(QUrl::FullyDecoded))
                fields.insert(name, value);
        }
        const QString q = fields.value("q").toString();
        const QString source = fields.value("source").toString();
        const QString target = fields.value("target").toString();
        if (q.isEmpty())
            return error(400, "error", QStringLiteral("Invalid request: missing q parameter"));
        if (!key.isEmpty() && fields.value("api_key").toString() != key)
            return error(403, "error", QStringLiteral("Invalid API key"));
        // busy() also counts, so call it once per request; its place here decides which refusals
        // stay uncounted.
        if (busy())
            return busyReply("error");
        if (broken)
            return error(500, "error", QStringLiteral("Cannot translate text: engine failed"));
        // A text of exactly the limit passes: with 5, "Hello" is translated and "Hello!" is
        // refused with 400. QString's size counts UTF-16 units.
        if (charLimit > 0 && q.size() > charLimit)
            return error(400, "error",
                         QStringLiteral("Invalid request: request (%1) exceeds text limit (%2)")
                             .arg(q.size())
                             .arg(charLimit));
        // Codes must match exactly, case included. "auto" is not in the default list, so it is
        // refused too.
        if (!codes.contains(source))
            return error(400, "error", QStringLiteral("%1 is not supported").arg(source));
        if (!codes.contains(target))
            return error(400, "error", QStringLiteral("%1 is not supported").arg(target));
        if (fields.value("format").toString() != u"text")
            return error(400, "error", QStringLiteral("expected format text"));
        // Reached after all the checks, so asked holds translated texts and no refused ones.
        record(source, target, q);
        return TestReply::json(
            QJsonDocument(QJsonObject{{"translatedText", translate(q, target)}}).toJson());
    }

    TestReply deepLAnswer(const TestRequest &request) const
    {
        // Checked before the path, so listing languages needs the key as well.
        if (request.header("Authorization") != "DeepL-Auth-Key " + key.toUtf8())
            return error(403, "message", QStringLiteral("Authorization failed"));
        const QByteArray path = request.target.left(
            request.target.indexOf("?") < 0 ? request.target.size() : request.target.indexOf("?"));
        if (request.method == "GET" && path == "/v2/languages") {
            // Any type other than "target", or none, gives the source list.
            const bool targets = request.param("type") == u"target";
            QJsonArray list;
            for (const QString &code : targets ? deeplTargets : codes)
                list << QJsonObject{{"language", code}, {"name", code}};
            return TestReply::json(QJsonDocument(list).toJson());
        }
        if (request.method != "POST" || path != "/v2/translate")
            return error(404, "message", QStringLiteral("Not found"));
        // Measures the whole JSON body in bytes, names and escapes included, and comes before
        // busy(), so an oversized request is not counted.
        if (charLimit > 0 && request.body.size() > charLimit)
            return error(413, "message", QStringLiteral("Request Entity Too Large"));
        if (busy())
            return busyReply("message");
        if (quotaUsed)
            return error(456, "message", QStringLiteral("Quota exceeded"));
        if (broken)
            return error(500, "message", QStringLiteral("Internal error"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonArray texts = body.value("text").toArray();
        const QString source = body.value("source_lang").toString();
        const QString target = body.value("target_lang").toString();
        if (texts.isEmpty())
            return error(400, "message", QStringLiteral("Parameter 'text' not specified."));
        // An empty source is allowed and asks for detection, which is answered as "EN" below.
        if (!source.isEmpty() && !codes.contains(source))
            return error(400, "message", QStringLiteral("Value for 'source_lang' not supported."));
        if (!deeplTargets.contains(target))
            return error(400, "message", QStringLiteral("Value for 'target_lang' not supported."));
        QJsonArray out;
        // One result per text, in the order sent. Each text is recorded by itself, though the
        // request counted once; without a source the entry starts with ">", as in ">DE:Hello".
        for (const QJsonValue &text : texts) {
            record(source, target, text.toString());
            out << QJsonObject{{"detected_source_language", source.isEmpty() ? "EN" : source},
                               {"text", translate(text.toString(), target)}};
        }
        return TestReply::json(QJsonDocument(QJsonObject{{"translations", out}}).toJson());
    }

    void record(const QString &source, const QString &target, const QString &text) const
    {
        // QMutex is not recursive by default; busy() has already released it by the time a text is
        // recorded.
        const QMutexLocker lock(&mutex);
        asked << QStringLiteral("%1>%2:%3").arg(source, target, text);
    }
};
