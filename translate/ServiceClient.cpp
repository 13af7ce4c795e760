// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/ServiceClient.h"

#include "translate/HttpTransfer.h"

#include <QStringView>
#include <QUrl>

#include <arpa/inet.h>
#include <nlohmann/json.hpp>
#include <unicode/ucnv.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#ifndef LEXORANT_ENDPOINT
#error "LEXORANT_ENDPOINT must be defined by the build"
#endif

namespace {

// ---- Settings shared by all requests ------------------------------------------------------

struct ClientSettings
{
    // Guards endpoint and limits. The functions below copy a value out or in under this lock and
    // release it before any network work, so a slow request does not block a change of settings.
    std::mutex mutex;
    QString endpoint = QStringLiteral(LEXORANT_ENDPOINT);
    RequestLimits limits;
};

ClientSettings &Settings()
{
    // Never destroyed: a request still running while the program exits may read it.
    static auto *settings = new ClientSettings;
    return *settings;
}

// Cancels requests on all threads at once and stays set until SetRequestsCancelled(false);
// requests begun meanwhile throw before they connect.
std::atomic<bool> g_cancelled{false};

// The innermost scope on this thread; m_outer links lead from it to the enclosing ones.
thread_local RequestCancelScope *t_scope = nullptr;

// ---- Entity decoding -------------------------------------------------------------------------

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Returns -1 for a character that is no hex digit. EntityCode uses it for decimal numbers too and
// refuses digits at or above its base.
int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

// The number of a numeric entity: leading blanks, an optional sign, then hex digits after "$",
// "x", "X", "0x" or "0X", else decimal digits. Reading stops at the first character that does not
// fit and keeps what it has. Only the low 16 bits matter, so unsigned wrap-around is harmless.
char16_t EntityCode(QStringView number)
{
    qsizetype i = 0;
    const qsizetype n = number.size();
    while (i < n && IsBlank(number[i])) {
        ++i;
    }
    bool negative = false;
    // The sign comes before the base prefix, so "-x1" is read as minus 1 and gives 0xFFFF, while
    // in "x-1" the minus ends the number at once and gives 0.
    if (i < n && (number[i] == u'-' || number[i] == u'+')) {
        negative = number[i] == u'-';
        ++i;
    }
    quint32 base = 10;
    if (i < n && (number[i] == u'$' || number[i] == u'x' || number[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && number[i] == u'0' && (number[i + 1] == u'x' || number[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    quint32 value = 0;
    for (; i < n; ++i) {
        const int digit = HexValue(number[i]);
        // In base 10, "12a" stops at "a", whose value 10 is not below the base, and yields 12.
        // With no digit at all the value stays 0.
        if (digit < 0 || quint32(digit) >= base) {
            break;
        }
        value = value * base + quint32(digit);
    }
    if (negative) {
        value = 0u - value;
    }
    return char16_t(value & 0xFFFFu);
}

// ---- Reply reading ---------------------------------------------------------------------------

// Deeper values are refused rather than written out, since writing JSON text recurses.
constexpr int MaxJsonDepth = 1000;

// Walks the value with its own stack instead of recursion, so the check cannot itself run out of
// call stack. The outermost array or object has depth 1 and plain values do not count: with a
// limit of 1, [5] passes and [[]] is too deep.
bool DeeperThan(const nlohmann::json &value, int limit)
{
    std::vector<std::pair<const nlohmann::json *, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copied out before pop_back, which destroys the entry.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        if (depth > limit) {
            return true;
        }
        for (const auto &child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

// Returns the first charset parameter with its quotes removed and its letter case kept, or an
// empty array when there is none. For text/html; charset="UTF-8" the media type has no "=" and is
// skipped, then the name UTF-8 is returned. Callers lower the case before they compare.
QByteArray CharsetOf(const QByteArray &contentType)
{
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        const int equals = trimmed.indexOf('=');
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray name = trimmed.mid(equals + 1).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
            name = name.mid(1, name.size() - 2);
        }
        return name;
    }
    return {};
}

// Decodes bytes with the ICU converter of that name; false when ICU does not know the name.
bool DecodeWithIcu(const QByteArray &bytes, const QByteArray &charset, QString &text)
{
    if (bytes.isEmpty()) {
        // An empty QString shares one read-only buffer: ICU must not write its terminator there.
        text.clear();
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(charset.constData(), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    // Closes the converter on each return below; a failed ucnv_open has already left with nothing
    // to close.
    std::unique_ptr<UConverter, decltype(&ucnv_close)> owner(converter, ucnv_close);
    status = U_ZERO_ERROR;
    // The first pass measures: with no room given, ICU reports an overflow and returns the length
    // in UTF-16 units. That overflow is the expected outcome, so it is not treated as a failure.
    const int32_t length =
        ucnv_toUChars(converter, nullptr, 0, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    text.resize(length);
    status = U_ZERO_ERROR;
    // The second pass fills exactly length units. There is no room for a terminator, which ICU
    // reports as a warning, and QString keeps its own. When this fails text may hold partial
    // output, so callers discard it.
    ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), length, bytes.constData(),
                  int32_t(bytes.size()), &status);
    return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
}

// ---- The HTTP transfer -----------------------------------------------------------------------

QString SizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    // Rounds nothing, so the message states the exact limit: 3145728 gives "3 MB", 1500000 gives
    // "1500000 bytes".
    if (bytes % MiB == 0) {
        return QStringLiteral("%1 MB").arg(bytes / MiB);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Nobody answered at that address at all: worth asking again later.
class UnreachableError : public TranslationError
{
public:
    using TranslationError::TranslationError;
};

// Turns a failed transfer into an error worded for the user; each path throws. The two cases that
// throw UnreachableError matter to ServiceProfileFor, which does not remember a peer it could not
// reach. A timeout is not among them, even one that happens while connecting.
[[noreturn]] void ThrowForCurl(const HttpTransferResult &result, const QString &address,
                               qint64 maxBytes, bool redirected)
{
    const QString &detail = result.detail;
    switch (result.code) {
    case CURLE_FAILED_INIT:
        throw TranslationError(QStringLiteral("the network library could not start a request"));
    case CURLE_COULDNT_CONNECT:
        throw UnreachableError(QStringLiteral("could not connect to %1").arg(HostAndPort(address)));
    case CURLE_COULDNT_RESOLVE_HOST:
        throw UnreachableError(QStringLiteral("could not find the translation service host \"%1\"")
                                   .arg(QUrl(address).host()));
    case CURLE_OPERATION_TIMEDOUT:
        throw TranslationError(QStringLiteral("the translation service did not answer in time"));
    case CURLE_FILESIZE_EXCEEDED:
        throw TranslationError(QStringLiteral("the translation service sent a reply larger than %1")
                                   .arg(SizeText(maxBytes)));
    // A write error means an oversized reply when WriteBody set tooLarge; otherwise it falls to
    // the general message at the end, with libcurl's own words.
    case CURLE_WRITE_ERROR:
        if (result.tooLarge) {
            throw TranslationError(
                QStringLiteral("the translation service sent a reply larger than %1")
                    .arg(SizeText(maxBytes)));
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // TransferOnce passes true from the second hop on, so that the message blames the redirect
        // and not the configured address.
        if (redirected) {
            throw TranslationError(QStringLiteral(
                "the translation service redirected the request to an address that is not "
                "http or https"));
        }
        throw TranslationError(
            QStringLiteral("the translation service address must begin with http:// or https://"));
    case CURLE_URL_MALFORMAT:
        throw TranslationError(QStringLiteral("the translation service address \"%1\" is not valid")
                                   .arg(TranslationEndpoint()));
    case CURLE_GOT_NOTHING:
        throw TranslationError(
            QStringLiteral("the translation service closed the connection without answering"));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        throw TranslationError(
            QStringLiteral("the connection to the translation service broke off"));
    case CURLE_TOO_MANY_REDIRECTS:
        throw TranslationError(
            QStringLiteral("the translation service redirected the request too many times"));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        throw TranslationError(
            QStringLiteral("could not make a secure connection to the translation service: %1")
                .arg(detail));
    default:
        break;
    }
    throw TranslationError(QStringLiteral("the translation request failed: %1").arg(detail));
}

struct HttpRequest
{
    QString address;
    // A form body to POST; a GET when null.
    QByteArray form;
    // Decides between POST and GET in TransferOnce; form is not sent unless this is set.
    bool post = false;
    qint64 maxReplyBytes = 0;
    qint64 deadlineMs = 0;
};

struct HttpReply
{
    long status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Runs one request to one address, following no redirect: a redirect's address comes back in
// location.
HttpReply TransferOnce(const HttpRequest &request, const RequestLimits &limits, bool redirected,
                       QString &location)
{
    HttpTransferRequest transfer;
    transfer.url = request.address.toUtf8();
    transfer.post = request.post;
    if (request.post) {
        transfer.body = request.form;
        transfer.headers << "Content-Type: application/x-www-form-urlencoded";
    }
    transfer.connectTimeoutMs = limits.connectTimeoutMs;
    transfer.stallSeconds = limits.stallSeconds;
    transfer.maxReplyBytes = request.maxReplyBytes;
    transfer.deadlineMs = request.deadlineMs;
    HttpTransferResult result = RunHttpTransfer(transfer);
    // A transfer that failed never reaches the caller as a reply. An HTTP error status is not a
    // failure here: it is returned in the reply for the caller to judge.
    if (result.code != CURLE_OK) {
        ThrowForCurl(result, request.address, request.maxReplyBytes, redirected);
    }
    location = result.location;
    return HttpReply{result.status, std::move(result.body), std::move(result.contentType)};
}

// Runs the request and the redirects it may follow (at most five, each to the same host of a
// service elsewhere; none for a service on this computer).
HttpReply Perform(HttpRequest request)
{
    // Taken once, so the connect and stall limits stay the same over all hops even if the settings
    // change meanwhile.
    const RequestLimits limits = CurrentRequestLimits();
    constexpr int MaxRedirects = 5;
    for (int redirects = 0;; ++redirects) {
        QString location;
        HttpReply reply = TransferOnce(request, limits, redirects > 0, location);
        // Also the way out for a 3xx answer that names no target; the caller then sees its status.
        if (location.isEmpty()) {
            return reply;
        }
        const QUrl next(location);
        const QString scheme = next.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            throw TranslationError(QStringLiteral(
                "the translation service redirected the request to an address that is not "
                "http or https"));
        }
        // RedirectAllowed would refuse this as well; testing it first gives the user the more
        // exact reason.
        if (IsLoopbackAddress(request.address)) {
            throw TranslationError(
                QStringLiteral("the translation service redirected the request (HTTP %1); a "
                               "service on this computer is never followed elsewhere")
                    .arg(reply.status));
        }
        if (!RedirectAllowed(request.address, location)) {
            throw TranslationError(
                QStringLiteral("the translation service redirected the request to another host "
                               "(\"%1\"), which is not followed")
                    .arg(next.host()));
        }
        // Hops 0 to 4 may each be followed, which makes five redirects and six requests; a
        // redirect in answer to the sixth ends here.
        if (redirects == MaxRedirects) {
            throw TranslationError(
                QStringLiteral("the translation service redirected the request too many times"));
        }
        // Only the address changes: the method, form and limits are used again, and the deadline
        // starts afresh for each hop.
        request.address = location;
    }
}

} // namespace

// Encodes for a query or form body, where a space is written as "+". The UTF-8 bytes of "a b&é"
// become a+b%26%C3%A9. Encoding ends at the first zero byte.
QByteArray PercentEncode(const QByteArray &bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Unsigned, because a negative char shifted right would index outside Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            break;
        }
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || QByteArrayView("!$'()*-.@_").contains(c)) {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0x0F]);
        }
    }
    return out;
}

// Makes a single pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". Besides numeric entities it knows four names; any other "&", such as the one in "&nbsp;" or
// a bare one at the end, throws.
QString DecodeHtmlEntities(const QString &text)
{
    if (!text.contains(u'&')) {
        return text; // nothing to decode: the same text, not a copy
    }
    QString out;
    out.reserve(text.size());
    const QStringView input(text);
    const qsizetype n = input.size();
    qsizetype i = 0;
    while (i < n) {
        if (input[i] != u'&') {
            out.append(input[i]);
            ++i;
            continue;
        }
        const QStringView rest = input.mid(i + 1);
        if (rest.startsWith(u"amp;")) {
            out.append(u'&');
            i += 5;
        } else if (rest.startsWith(u"lt;")) {
            out.append(u'<');
            i += 4;
        } else if (rest.startsWith(u"gt;")) {
            out.append(u'>');
            i += 4;
        } else if (rest.startsWith(u"quot;")) {
            out.append(u'"');
            i += 6;
        } else if (rest.startsWith(u'#')) {
            // In "&#65;" at i = 0 the number starts at 2 and the semicolon is at 4, so EntityCode
            // sees "65", "A" is appended and i moves to 5.
            const qsizetype numberStart = i + 2;
            const qsizetype semicolon = input.indexOf(u';', numberStart);
            const qsizetype numberEnd = semicolon < 0 ? n : semicolon;
            out.append(QChar(EntityCode(input.mid(numberStart, numberEnd - numberStart))));
            i = semicolon < 0 ? n : semicolon + 1;
        } else {
            // The character after "&", whole even when it is a surrogate pair.
            qsizetype after = rest.isEmpty() ? 0 : 1;
            if (rest.size() >= 2 && rest[0].isHighSurrogate() && rest[1].isLowSurrogate()) {
                after = 2;
            }
            // The position counts UTF-16 units from 0 in the text as it came in.
            throw TranslationError(
                QStringLiteral("Invalid HTML encoded character (%1) at position %2")
                    .arg(input.mid(i, 1 + after))
                    .arg(i));
        }
    }
    return out;
}

// The text is percent-encoded, but source and target go in as they stand, so they must already be
// fit for a URL. "%7C" is the encoded "|" between them: "hi there" from en to de ends in
// q=hi+there&langpair=en%7Cde.
QString RequestAddress(const QString &endpoint, const QString &text, const QString &source,
                       const QString &target)
{
    return endpoint + QLatin1String("/ajax/services/language/translate?v=1.0&q=") +
           QString::fromLatin1(PercentEncode(text.toUtf8())) + QLatin1String("&langpair=") +
           source + QLatin1String("%7C") + target;
}

// Takes the details and the translation out of a reply. JSON of an unexpected shape is no error
// here: it returns what was found so far, and TranslationOf decides whether that is enough. Text
// that is not JSON throws.
ReplyContent ReadReply(const char *begin, const char *end)
{
    nlohmann::json reply;
    try {
        // Reads the first complete value and leaves whatever follows it unread.
        nlohmann::detail::json_sax_dom_parser<nlohmann::json> sax(reply, true);
        if (!nlohmann::json::sax_parse(begin, end, &sax, nlohmann::json::input_format_t::json,
                                       false)) {
            throw TranslationError(QString());
        }
    } catch (const std::exception &) {
        throw TranslationError(
            QStringLiteral("the translation service sent a reply that is not JSON"));
    }
    ReplyContent content;
    if (!reply.is_object()) {
        return content;
    }
    // Read before the translation, so that the details survive the early returns below.
    const auto details = reply.find("responseDetails");
    if (details != reply.end() && details->is_string()) {
        content.details = QString::fromStdString(details->get_ref<const std::string &>()).trimmed();
    }
    const auto data = reply.find("responseData");
    if (data == reply.end() || !data->is_object()) {
        return content;
    }
    const auto translated = data->find("translatedText");
    if (translated == data->end() || translated->is_null()) {
        return content;
    }
    // Set for an empty string too; that lets TranslationOf tell an empty translation from a
    // missing one.
    content.hasTranslation = true;
    if (translated->is_string()) {
        content.translation = QString::fromStdString(translated->get_ref<const std::string &>());
        return content;
    }
    // A translation that is not a string is written out as JSON text, so 42 becomes "42". The
    // depth must be checked before dump, which recurses.
    if (DeeperThan(*translated, MaxJsonDepth)) {
        throw TranslationError(
            QStringLiteral("the translation service sent a translation nested too deeply"));
    }
    // Compact output; the replace handler substitutes invalid UTF-8, where the default one would
    // throw.
    content.translation = QString::fromStdString(
        translated->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return content;
}

QString ReadTranslatedText(const QString &decodedReply)
{
    // Named so that the bytes outlive the pointers handed to ReadReply.
    const QByteArray utf8 = decodedReply.toUtf8();
    return ReadReply(utf8.constData(), utf8.constData() + utf8.size()).translation;
}

QString ReadResponseDetails(const QString &decodedReply)
{
    const QByteArray utf8 = decodedReply.toUtf8();
    // Details are an extra for messages, so a reply that cannot be read gives an empty text
    // instead of a second error.
    try {
        return ReadReply(utf8.constData(), utf8.constData() + utf8.size()).details;
    } catch (const TranslationError &) {
        return {};
    }
}

// A byte order mark outranks the charset in the header. A charset that ICU does not know, or fails
// to decode, falls through to UTF-8, so this returns some text for any body.
QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        // Skips the three bytes of the mark, which would otherwise stand as a character before the
        // JSON.
        return QString::fromUtf8(body.mid(3));
    }
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QString text;
        const bool little = body.startsWith("\xFF\xFE");
        if (DecodeWithIcu(body.mid(2), little ? "UTF-16LE" : "UTF-16BE", text)) {
            return text;
        }
    }
    const QByteArray charset = CharsetOf(contentType).toLower();
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QString text;
        if (DecodeWithIcu(body, charset, text)) {
            return text;
        }
    }
    return QString::fromUtf8(body);
}

namespace {

bool IsBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

// The translation a reply holds; throws when it holds none for a text that is not blank.
QString TranslationOf(const ReplyContent &content, long status, bool blankText)
{
    // An empty translation is accepted for a blank text, but for a real one it counts as missing.
    // The HTTP status plays no part in the decision and appears only in the last message.
    if (content.hasTranslation && (!content.translation.isEmpty() || blankText)) {
        return content.translation;
    }
    if (blankText) {
        return {};
    }
    // An answer without a translation that says why (an unsupported pair, for instance) is a
    // failure in the service's own words.
    if (!content.details.isEmpty()) {
        throw TranslationError(content.details);
    }
    throw TranslationError(
        QStringLiteral("the translation service sent no translation (HTTP status %1)").arg(status));
}

// Two measures of the same text: the deadline grows with its UTF-16 length, the reply limit with
// its UTF-8 size. "é" counts as 1 for the first and 2 for the second.
HttpRequest TranslationRequest(const QString &address, qsizetype chars, qint64 textBytes)
{
    const RequestLimits limits = CurrentRequestLimits();
    HttpRequest request;
    request.address = address;
    request.maxReplyBytes = ReplyLimitBytes(limits, textBytes);
    request.deadlineMs = RequestDeadlineMs(limits, chars);
    return request;
}

// "<endpoint>/ajax/services/language/translate"
QString TranslatePath(const QString &endpoint)
{
    return endpoint + QLatin1String("/ajax/services/language/translate");
}

} // namespace

// The form sibling of RequestAddress, with the same fields plus format=text. The language codes
// are not encoded here either.
QByteArray PlainRequestBody(const QString &text, const QString &source, const QString &target)
{
    return QByteArray("v=1.0&q=") + PercentEncode(text.toUtf8()) + "&langpair=" + source.toUtf8() +
           "%7C" + target.toUtf8() + "&format=text";
}

// The classic way: a GET with the text in the address. Entities are decoded over the whole reply
// before the JSON is read, so an unknown "&" anywhere in it fails the request.
QString RequestTranslation(const QString &text, const QString &source, const QString &target)
{
    const qint64 textBytes = text.toUtf8().size();
    HttpReply reply = Perform(TranslationRequest(
        RequestAddress(TranslationEndpoint(), text, source, target), text.size(), textBytes));
    // The reply's text, its entities decoded, then its UTF-8 bytes for the reader; each step
    // lets go of the one before.
    QString decoded = DecodeReplyBody(reply.body, reply.contentType);
    reply.body = QByteArray();
    decoded = DecodeHtmlEntities(decoded);
    const QByteArray utf8 = decoded.toUtf8();
    decoded = QString();
    return TranslationOf(ReadReply(utf8.constData(), utf8.constData() + utf8.size()), reply.status,
                         IsBlankText(text));
}

// Posts the text as a form and, unlike RequestTranslation, decodes no entities: an "&amp;" in the
// translation stays as it is.
QString RequestPlainTranslation(const QString &text, const QString &source, const QString &target)
{
    HttpRequest request =
        TranslationRequest(TranslatePath(TranslationEndpoint()), text.size(), text.toUtf8().size());
    request.post = true;
    request.form = PlainRequestBody(text, source, target);
    HttpReply reply = Perform(std::move(request));
    // UTF-8 is read where it lies; any other charset is turned into it first.
    const QByteArray charset = CharsetOf(reply.contentType).toLower();
    // A UTF-16 mark overrules a header that says UTF-8, as it does in DecodeReplyBody.
    const bool utf8 = (charset.isEmpty() || charset == "utf-8" || charset == "utf8") &&
                      !reply.body.startsWith("\xFF\xFE") && !reply.body.startsWith("\xFE\xFF");
    if (!utf8) {
        reply.body = DecodeReplyBody(reply.body, reply.contentType).toUtf8();
    }
    // Steps over the mark by moving the start pointer, which spares a copy of the body.
    const qsizetype skip = reply.body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return TranslationOf(
        ReadReply(reply.body.constData() + skip, reply.body.constData() + reply.body.size()),
        reply.status, IsBlankText(text));
}

namespace {

struct ProfileCache
{
    // Guards profiles and is not held while a service is being asked.
    std::mutex mutex;
    std::map<QString, ServiceProfile> profiles;
};

ProfileCache &Profiles()
{
    // Never destroyed, like the settings, so a thread still running at exit can use it.
    static auto *cache = new ProfileCache;
    return *cache;
}

ServiceProfile ClassicProfile(const QString &endpoint)
{
    ServiceProfile profile;
    // The host alone, without scheme, port or path.
    profile.name = QUrl(endpoint).host();
    return profile;
}

// Bounds the wait for a peer that accepts the connection and then says nothing.
constexpr int ProbeDeadlineMs = 5000;
// Lexorant's own service takes at least a classic chunk.
constexpr qint64 ChunkFloor = 200;
constexpr qint64 ProbeReplyBytes = 64 * 1024;

} // namespace

// Asks an endpoint once what it is and remembers the answer under that exact string until
// ForgetServiceProfiles. The first call for an endpoint therefore blocks on the network. Two
// threads may ask about the same endpoint at once; both get an answer and the later one is kept.
ServiceProfile ServiceProfileFor(const QString &endpoint)
{
    ProfileCache &cache = Profiles();
    {
        const std::lock_guard lock(cache.mutex);
        const auto known = cache.profiles.find(endpoint);
        if (known != cache.profiles.end()) {
            return known->second;
        }
    }
    // The starting point and the fallback: what follows changes it only after a proper
    // capabilities reply.
    ServiceProfile profile = ClassicProfile(endpoint);
    HttpRequest request;
    request.address = endpoint + QLatin1String("/capabilities");
    request.maxReplyBytes = ProbeReplyBytes;
    request.deadlineMs = ProbeDeadlineMs;
    // UnreachableError must be caught before its base class, or an absent service would be
    // remembered as classic.
    try {
        const HttpReply reply = Perform(request);
        if (reply.status == 200) {
            nlohmann::json answer;
            // With false, broken JSON does not throw but leaves a discarded value that is no
            // object. A JSON exception would get past the handlers below, which catch
            // TranslationError.
            nlohmann::detail::json_sax_dom_parser<nlohmann::json> sax(answer, false);
            nlohmann::json::sax_parse(reply.body.constData(),
                                      reply.body.constData() + reply.body.size(), &sax,
                                      nlohmann::json::input_format_t::json, false);
            const auto service = answer.is_object() ? answer.find("service") : answer.end();
            if (answer.is_object() && service != answer.end() && *service == "lexorant") {
                profile.name = QStringLiteral("Lexorant");
                profile.classic = false;
                profile.inFlight = 4;
                // Stays when maxChars is missing or is no integer, such as 5e3 or "5000".
                profile.maxChars = 20000;
                const auto maxChars = answer.find("maxChars");
                if (maxChars != answer.end() && maxChars->is_number_integer()) {
                    // Clamped to 200 to 1000000, so an answer of 50 gives 200 and 5000000 gives
                    // 1000000.
                    profile.maxChars =
                        int(qBound<qint64>(ChunkFloor, maxChars->get<qint64>(), 1'000'000));
                }
            }
        }
    } catch (const UnreachableError &) {
        // Nobody listens there (yet): a classic peer for this job, asked again for the next one.
        return profile;
    } catch (const TranslationError &) {
        // So is a job cancelled while it asks; a peer that answers with anything else but a
        // lexorant capabilities reply, or never answers, is a classic one.
        if (RequestCancelScope::cancelledHere()) {
            return profile;
        }
    }
    const std::lock_guard lock(cache.mutex);
    cache.profiles[endpoint] = profile;
    return profile;
}

// The next ServiceProfileFor asks again. A question already under way can still store its answer
// after this.
void ForgetServiceProfiles()
{
    ProfileCache &cache = Profiles();
    const std::lock_guard lock(cache.mutex);
    cache.profiles.clear();
}

// Both functions take text, source and target and throw alike, so the caller need not know which
// one it got.
RequestFunction RequestFunctionFor(const ServiceProfile &profile)
{
    return profile.classic ? RequestFunction(RequestTranslation)
                           : RequestFunction(RequestPlainTranslation);
}

// Does nothing for a classic service. It may have to ask for the profile first, so it can block
// for that as well as for the warming request.
void WarmPair(const QString &source, const QString &target)
{
    const QString endpoint = TranslationEndpoint();
    if (ServiceProfileFor(endpoint).classic) {
        return;
    }
    HttpRequest request;
    request.address = endpoint + QLatin1String("/warm?langpair=") +
                      QString::fromLatin1(PercentEncode(source.toUtf8())) + QLatin1String("%7C") +
                      QString::fromLatin1(PercentEncode(target.toUtf8()));
    request.maxReplyBytes = ProbeReplyBytes;
    request.deadlineMs = ProbeDeadlineMs;
    try {
        // The reply and its status are dropped. A cancel during the request is swallowed here too
        // and leaves no trace for the caller.
        Perform(request);
    } catch (const TranslationError &) {
        // Warming is a favour: the first translation starts the engine all the same.
    }
}

// Judges the address as written and looks up no name, so a host name that merely resolves to this
// computer is not recognised.
bool IsLoopbackAddress(const QString &address)
{
    const QString host = QUrl(address).host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) {
        return true;
    }
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

// Compares hosts without regard to case; path and port may differ. A service on this computer may
// not redirect at all.
bool RedirectAllowed(const QString &from, const QString &to)
{
    const QUrl source(from);
    const QUrl target(to);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    if (IsLoopbackAddress(from)) {
        return false;
    }
    // Two addresses without a host would compare equal, hence the test for an empty one.
    return !source.host().isEmpty() &&
           source.host().compare(target.host(), Qt::CaseInsensitive) == 0;
}

QString DefaultEndpoint()
{
    return QStringLiteral(LEXORANT_ENDPOINT);
}

void SetTranslationEndpoint(const QString &endpoint)
{
    QString cleaned = endpoint.trimmed();
    // Paths are appended with their own leading slash, so trailing ones are cut here. An input of
    // just "/" ends up empty and selects the default.
    while (cleaned.endsWith(u'/')) {
        cleaned.chop(1);
    }
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    settings.endpoint = cleaned.isEmpty() ? DefaultEndpoint() : cleaned;
}

// Returns a copy; a request that has already built its address is not affected by a later change.
QString TranslationEndpoint()
{
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    return settings.endpoint;
}

void SetRequestLimits(const RequestLimits &limits)
{
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    settings.limits = limits;
}

RequestLimits CurrentRequestLimits()
{
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    return settings.limits;
}

// One deadline for each started 10000 characters, and one for an empty text. With 30 seconds,
// 10000 characters get 30000 ms and 10001 get 60000. A result of 0 means no limit, which the
// transfer takes as leaving the timeout unset.
qint64 RequestDeadlineMs(const RequestLimits &limits, qsizetype chars)
{
    if (limits.deadlineSeconds <= 0) {
        return 0;
    }
    const qint64 steps = 1 + qint64(qMax<qsizetype>(0, chars - 1)) / 10000;
    return steps * limits.deadlineSeconds * 1000;
}

// One MiB plus one for each full 32 KiB of text, capped by maxReplyBytes. A text of 100000 bytes
// holds three full steps and may get 4 MiB.
qint64 ReplyLimitBytes(const RequestLimits &limits, qint64 textBytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    const qint64 scaled = MiB * (1 + qMax<qint64>(0, textBytes) / (32 * 1024));
    return qMin(limits.maxReplyBytes, scaled);
}

// A value below 1 restores the built-in default, so 0 does not switch the deadline off here;
// SetRequestLimits can do that.
void SetRequestDeadlineSeconds(int seconds)
{
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    settings.limits.deadlineSeconds = seconds >= 1 ? seconds : RequestLimits().deadlineSeconds;
}

void SetRequestsCancelled(bool cancelled)
{
    g_cancelled.store(cancelled);
}

bool RequestsCancelled()
{
    return g_cancelled.load();
}

RequestCancelScope::RequestCancelScope(std::function<bool()> cancelled)
    : m_cancelled(std::move(cancelled))
    , m_outer(t_scope)
{
    // Scopes form a stack on their thread and must end there in reverse order, as local variables
    // do; otherwise t_scope would point at a scope that is gone.
    t_scope = this;
}

RequestCancelScope::~RequestCancelScope()
{
    t_scope = m_outer;
}

// True when the global flag or any scope on this thread asks for a stop, so an inner scope cannot
// hide an outer cancel. It runs inside libcurl's progress callback and between polls, so the
// functions given to scopes should be quick.
bool RequestCancelScope::cancelledHere()
{
    if (RequestsCancelled()) {
        return true;
    }
    for (const RequestCancelScope *scope = t_scope; scope; scope = scope->m_outer) {
        // A scope made with an empty function adds no condition; calling it would throw.
        if (scope->m_cancelled && scope->m_cancelled()) {
            return true;
        }
    }
    return false;
}
