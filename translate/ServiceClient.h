// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppError.h"
#include "translate/ServiceProfile.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The client of the translation service: one blocking HTTP request per piece of text,
//   GET <endpoint>/ajax/services/language/translate?v=1.0&q=<text>&langpair=<source>%7C<target>
// for a classic peer, or the same fields and "&format=text" as a form POST to the same path for
// Lexorant's own service, answered by a JSON object whose responseData.translatedText is the
// translation. Lexorant's own service says who it is at <endpoint>/capabilities.

// Every failure of a translation request: the message says in plain words what went wrong.
class TranslationError : public AppError
{
public:
    using AppError::AppError;
};

// Copies letters, digits and the marks ! $ ' ( ) * - . @ _, turns a space into "+" and every other
// byte into "%XX" (upper-case hex). Stops at the first zero byte.
QByteArray PercentEncode(const QByteArray &bytes);

// Decodes &amp; &lt; &gt; &quot; (case-sensitive) and numeric entities &#N; (decimal, or hex after
// "$", "x", "X", "0x" or "0X"; the low 16 bits of the number give the character). A numeric entity
// without ";" takes the rest of the text. Any other "&" throws TranslationError
// "Invalid HTML encoded character (&c) at position N", N counted from 0.
QString DecodeHtmlEntities(const QString &text);

// The request address for text from source to target; the codes go in unencoded.
QString RequestAddress(const QString &endpoint, const QString &text, const QString &source,
                       const QString &target);

// The form body of a plain-text request: "v=1.0&q=<text>&langpair=<source>%7C<target>&format=text".
QByteArray PlainRequestBody(const QString &text, const QString &source, const QString &target);

// Reads the first JSON value of decodedReply (text after it is ignored) and gives the text at
// responseData.translatedText: a string's characters, the compact JSON of a number, boolean,
// object or array, or an empty text when the path is missing or null. Throws TranslationError when
// the reply does not begin with a JSON value.
QString ReadTranslatedText(const QString &decodedReply);

// What a reply holds, read in one pass over its UTF-8 bytes (text after the first JSON value is
// ignored). Throws TranslationError when the bytes do not begin with a JSON value.
struct ReplyContent
{
    // responseData.translatedText is there and not null.
    bool hasTranslation = false;
    QString translation;
    // responseDetails when it is a string, surrounding blanks dropped.
    QString details;
};
ReplyContent ReadReply(const char *begin, const char *end);

// The text of the reply's responseDetails (surrounding blanks dropped) when it is a string;
// empty otherwise, also for a reply that is not JSON. The service explains there why it sent no
// translation.
QString ReadResponseDetails(const QString &decodedReply);

// Turns the bytes of a reply body into text: a byte order mark wins, then the charset of the
// Content-Type header, else UTF-8. Malformed bytes become U+FFFD.
QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType);

// Translates text from the source to the target language code with one GET to the endpoint of
// TranslationEndpoint(), the classic way: the reply's entities are decoded before it is read.
// Blocks the calling thread until the reply is in. An HTTP error status is no failure by itself:
// its body is read like any other. A reply without a translation for a text that is not blank
// throws TranslationError: in the words of its responseDetails when it has them, else naming the
// HTTP status. Throws TranslationError on every failure, including a cancelled request and a
// redirect it may not follow. Safe to call from several threads at once.
QString RequestTranslation(const QString &text, const QString &source, const QString &target);

// The same for Lexorant's own service: plain text (line ends "\n") in a form POST with
// "format=text"; the reply's text is taken as it is, with no entity decoding.
QString RequestPlainTranslation(const QString &text, const QString &source, const QString &target);

// How the service at endpoint wants its text. Lexorant's own service (its GET /capabilities
// answers {"service": "lexorant", "maxChars": N, ...}) takes plain text in chunks of up to N
// characters, four requests at once; every other answer makes it a classic peer of 200
// characters, one request at a time. Asked once per endpoint and kept; an endpoint that cannot
// be reached at all is asked again next time. Blocks: call it on a worker thread.
ServiceProfile ServiceProfileFor(const QString &endpoint);
// Forgets every profile asked so far.
void ForgetServiceProfiles();
// The request function that speaks to a service of that profile.
using RequestFunction =
    std::function<QString(const QString &text, const QString &source, const QString &target)>;
RequestFunction RequestFunctionFor(const ServiceProfile &profile);

// Asks Lexorant's own service at the endpoint of TranslationEndpoint() to start the engine of the
// pair in the background (GET /warm), which it answers at once; every failure is ignored. Does
// nothing for a classic peer. Blocks: call it on a worker thread.
void WarmPair(const QString &source, const QString &target);

// A redirect from one address to another is followed only to an http or https address on the
// same host, and never away from a service on this computer (127.0.0.0/8, ::1, localhost).
bool RedirectAllowed(const QString &from, const QString &to);
bool IsLoopbackAddress(const QString &address);

// The endpoint built into the program (scheme, host and port of the local translation service).
QString DefaultEndpoint();
// Sets the endpoint requests go to; an empty text means the default. Surrounding blanks and
// trailing "/" are dropped. Meant to be called once at start-up, before any request.
void SetTranslationEndpoint(const QString &endpoint);
QString TranslationEndpoint();

// How long a request may take to connect and how long the transfer may stall without a byte
// before it fails, and the largest reply accepted. A request as a whole may take deadlineSeconds,
// and as much again for every further 10,000 characters it carries (0: no deadline). A reply may
// hold 1 MB for every 32 KB of text sent (at least 1 MB), never more than maxReplyBytes.
struct RequestLimits
{
    int connectTimeoutMs = 10000;
    int stallSeconds = 30;
    qint64 maxReplyBytes = 16 * 1024 * 1024;
    int deadlineSeconds = 30;
};
void SetRequestLimits(const RequestLimits &limits);
RequestLimits CurrentRequestLimits();
// The deadline of a request that carries chars characters, in milliseconds; 0 for none.
qint64 RequestDeadlineMs(const RequestLimits &limits, qsizetype chars);
// The largest reply accepted for a request that sends textBytes bytes of text.
qint64 ReplyLimitBytes(const RequestLimits &limits, qint64 textBytes);
// Sets deadlineSeconds alone; a value below 1 keeps the built-in 30 seconds.
void SetRequestDeadlineSeconds(int seconds);

// While set, every running request stops within a fraction of a second and every new request fails
// at once, both with TranslationError. Set when the program ends and abandons its jobs.
void SetRequestsCancelled(bool cancelled);
bool RequestsCancelled();

// While one lives on a thread, the requests made on that thread stop within a fraction of a
// second once cancelled() says so, failing with TranslationError "the translation was
// cancelled". Scopes nest; the innermost one is asked, and it asks the one around it.
class RequestCancelScope
{
public:
    explicit RequestCancelScope(std::function<bool()> cancelled);
    ~RequestCancelScope();
    RequestCancelScope(const RequestCancelScope &) = delete;
    RequestCancelScope &operator=(const RequestCancelScope &) = delete;

    // True when the program abandons its jobs or a scope on this thread is cancelled.
    static bool cancelledHere();

private:
    std::function<bool()> m_cancelled;
    RequestCancelScope *m_outer;
};
