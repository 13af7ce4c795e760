// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppError.h"

#include <QByteArray>
#include <QString>

// The client of the translation service: one blocking HTTP GET per piece of text,
//   <endpoint>/ajax/services/language/translate?v=1.0&q=<text>&langpair=<source>%7C<target>
// answered by a JSON object whose responseData.translatedText is the translation.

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

// Reads the first JSON value of decodedReply (text after it is ignored) and gives the text at
// responseData.translatedText: a string's characters, the compact JSON of a number, boolean,
// object or array, or an empty text when the path is missing or null. Throws TranslationError when
// the reply does not begin with a JSON value.
QString ReadTranslatedText(const QString &decodedReply);

// The text of the reply's responseDetails (surrounding blanks dropped) when it is a string;
// empty otherwise, also for a reply that is not JSON. The service explains there why it sent no
// translation.
QString ReadResponseDetails(const QString &decodedReply);

// Turns the bytes of a reply body into text: a byte order mark wins, then the charset of the
// Content-Type header, else UTF-8. Malformed bytes become U+FFFD.
QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType);

// Translates text from the source to the target language code with one request to the endpoint
// of TranslationEndpoint(). Blocks the calling thread until the reply is in. An HTTP error status
// is no failure by itself: its body is read like any other. A reply without a translation whose
// responseDetails says why throws TranslationError with that text. Throws TranslationError on every
// failure, including a cancelled request. Safe to call from several threads at once.
QString RequestTranslation(const QString &text, const QString &source, const QString &target);

// The endpoint built into the program (scheme, host and port of the local translation service).
QString DefaultEndpoint();
// Sets the endpoint requests go to; an empty text means the default. Surrounding blanks and
// trailing "/" are dropped. Meant to be called once at start-up, before any request.
void SetTranslationEndpoint(const QString &endpoint);
QString TranslationEndpoint();

// How long a request may take to connect and how long the transfer may stall without a byte
// before it fails, and the largest reply accepted. There is no limit on the whole request.
struct RequestLimits
{
    int connectTimeoutMs = 10000;
    int stallSeconds = 30;
    qint64 maxReplyBytes = 16 * 1024 * 1024;
};
void SetRequestLimits(const RequestLimits &limits);
RequestLimits CurrentRequestLimits();

// While set, every running request stops within a fraction of a second and every new request fails
// at once, both with TranslationError. Set when the program ends and abandons its jobs.
void SetRequestsCancelled(bool cancelled);
bool RequestsCancelled();
