// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/ServiceClient.h"

#include <QStringView>
#include <QUrl>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <unicode/ucnv.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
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
    // Guards endpoint and limits below. The four functions at the end of the code that read or
    // change them hold it just long enough to copy a value, so no lock is held during a transfer.
    std::mutex mutex;
    QString endpoint = QStringLiteral(LEXORANT_ENDPOINT);
    RequestLimits limits;
};

// The function-local static is built on first use, and C++ guarantees that happens once even when
// several threads arrive together.
ClientSettings &Settings()
{
    // Never destroyed: a request still running while the program exits may read it.
    static auto *settings = new ClientSettings;
    return *settings;
}

// Kept outside ClientSettings and its mutex because it is polled from inside the transfer loop and
// the libcurl progress callback, where an atomic load is enough.
std::atomic<bool> g_cancelled{false};

// ---- Entity decoding -------------------------------------------------------------------------

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Gives 0 to 15, or -1 for a character that is no hex digit. It knows nothing of the base in use,
// so EntityCode must also reject digits such as "a" (10) when it reads decimal.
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
    // The sign comes before the base prefix, so "-$41" is read as a negative hex number, while
    // "$-41" stops at the "-" and gives 0.
    bool negative = false;
    if (i < n && (number[i] == u'-' || number[i] == u'+')) {
        negative = number[i] == u'-';
        ++i;
    }
    quint32 base = 10;
    if (i < n && (number[i] == u'$' || number[i] == u'x' || number[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && number[i] == u'0' && (number[i + 1] == u'x' || number[i + 1] == u'X')) {
        // The prefix counts only when both characters are there. A lone "0" stays decimal, and
        // "0x" with nothing after it gives 0.
        base = 16;
        i += 2;
    }
    quint32 value = 0;
    for (; i < n; ++i) {
        const int digit = HexValue(number[i]);
        // The base check makes "12a" end as 12 in decimal, while "x12a" reads on to 0x12A.
        if (digit < 0 || quint32(digit) >= base) {
            break;
        }
        value = value * base + quint32(digit);
    }
    if (negative) {
        // Subtracting from zero in unsigned arithmetic gives the two's complement: 1 becomes
        // 0xFFFFFFFF, which the mask below cuts to 0xFFFF.
        value = 0u - value;
    }
    // 65601 is 0x10041, so it gives 0x0041, the letter "A". A character above U+FFFF therefore has
    // to arrive as two entities, one for each surrogate.
    return char16_t(value & 0xFFFFu);
}

// ---- Reply reading ---------------------------------------------------------------------------

// Deeper values are refused rather than written out, since writing JSON text recurses.
constexpr int MaxJsonDepth = 1000;

// Walks the tree with its own stack, so the check itself cannot exhaust the call stack. The
// outermost value has depth 1 and only arrays and objects count: "[[1]]" is deeper than 1 but not
// deeper than 2.
bool DeeperThan(const nlohmann::json &value, int limit)
{
    std::vector<std::pair<const nlohmann::json *, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the element on the next
        // line.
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

// Gives the charset parameter in the case it was sent, or an empty array when there is none. For
// text/html; charset="ISO-8859-1" the first part has no "=" and is skipped, and the second yields
// ISO-8859-1 without its quotes. The first charset parameter wins.
QByteArray CharsetOf(const QByteArray &contentType)
{
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        const int equals = trimmed.indexOf('=');
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray name = trimmed.mid(equals + 1).trimmed();
        // The size check keeps a single quote character, which both starts and ends with a quote,
        // from being cut as if it were a pair.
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
    // Closes the converter on every return below, the failing ones included.
    std::unique_ptr<UConverter, decltype(&ucnv_close)> owner(converter, ucnv_close);
    status = U_ZERO_ERROR;
    // A first pass without a buffer only measures. ICU reports the number of UTF-16 units needed
    // together with U_BUFFER_OVERFLOW_ERROR, so that status is the expected outcome here and not a
    // failure.
    const int32_t length =
        ucnv_toUChars(converter, nullptr, 0, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    text.resize(length);
    // ICU functions return at once when they are handed a failing status, so the overflow from the
    // measuring pass must be cleared or the second pass would write nothing.
    status = U_ZERO_ERROR;
    // The buffer has room for exactly the measured units and none for a terminator, so ICU answers
    // with the not-terminated warning. QString keeps its own terminator.
    ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), length, bytes.constData(),
                  int32_t(bytes.size()), &status);
    return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
}

// ---- The HTTP transfer -----------------------------------------------------------------------

void EnsureCurlInitialised()
{
    // The outcome is kept beside the flag, so after a failed start every later request throws the
    // same error instead of trying again. call_once also makes the stored result visible to
    // threads that did not run the initialisation.
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK) {
        throw TranslationError(QStringLiteral("the network library could not start: %1")
                                   .arg(QString::fromUtf8(curl_easy_strerror(result))));
    }
}

// State shared by one HttpGet call, the WriteBody callback that fills it and ThrowForCurl, which
// reads it to choose the message.
struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    // Tells a refusal by WriteBody from other write errors, since libcurl reports both as
    // CURLE_WRITE_ERROR.
    bool tooLarge = false;
    // The request went on to another address the service sent it to.
    bool redirected = false;
};

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // Checked before appending, so body never grows past maxBytes. With a limit of 100 and 90
    // bytes held, a block of 10 is taken and a block of 11 is refused. This also covers replies
    // that do not announce their length.
    if (qint64(transfer->body.size()) + qint64(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// ThrowForCurl turns into the cancelled message.
int CheckCancelled(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return RequestsCancelled() ? 1 : 0;
}

// Uses MB only when nothing is lost by it: 16777216 gives "16 MB", while 16777217 is written out
// in bytes.
QString SizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes % MiB == 0) {
        return QStringLiteral("%1 MB").arg(bytes / MiB);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

// "host:port" of an address, for messages.
QString HostAndPort(const QString &address)
{
    const QUrl url(address);
    QString host = url.host();
    // QUrl gives an IPv6 host without its brackets. They are put back so that the port stays
    // readable, as in "[::1]:80".
    if (host.contains(u':')) {
        host = u'[' + host + u']';
    }
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Turns a failed transfer into a TranslationError and never returns. The address is the last one
// libcurl used, so after a redirect the connection messages name the host that really failed.
[[noreturn]] void ThrowForCurl(CURLcode code, const char *errorBuffer, const QString &address,
                               const Transfer &transfer)
{
    // The buffer starts zeroed, so an empty first character means libcurl left no details and its
    // general text for the code is used.
    const QString detail = QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code));
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        throw TranslationError(QStringLiteral("the translation was cancelled"));
    case CURLE_COULDNT_CONNECT:
        throw TranslationError(QStringLiteral("could not connect to %1").arg(HostAndPort(address)));
    case CURLE_COULDNT_RESOLVE_HOST:
        throw TranslationError(QStringLiteral("could not find the translation service host \"%1\"")
                                   .arg(QUrl(address).host()));
    case CURLE_OPERATION_TIMEDOUT:
        throw TranslationError(QStringLiteral("the translation service did not answer in time"));
    // libcurl raises this itself from the size limit option, while WriteBody's refusal arrives as
    // a write error. Both give the user the same sentence.
    case CURLE_FILESIZE_EXCEEDED:
        throw TranslationError(QStringLiteral("the translation service sent a reply larger than %1")
                                   .arg(SizeText(transfer.maxBytes)));
    case CURLE_WRITE_ERROR:
        if (transfer.tooLarge) {
            throw TranslationError(
                QStringLiteral("the translation service sent a reply larger than %1")
                    .arg(SizeText(transfer.maxBytes)));
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        if (transfer.redirected) {
            throw TranslationError(QStringLiteral(
                "the translation service redirected the request to an address that is not "
                "http or https"));
        }
        throw TranslationError(
            QStringLiteral("the translation service address must begin with http:// or https://"));
    // Shows the configured endpoint and not the request address, which carries the whole encoded
    // text in its query.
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

// Owns both libcurl handles of a request, so each throw in HttpGet releases them.
struct CurlHandles
{
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    bool added = false;

    // The order matters to libcurl: the easy handle leaves the multi handle first, then the multi
    // handle is cleaned up, then the easy one.
    ~CurlHandles()
    {
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        if (multi) {
            curl_multi_cleanup(multi);
        }
        if (easy) {
            curl_easy_cleanup(easy);
        }
    }
};

// Runs one GET to address and gives the body and its Content-Type. Waits in short slices so that a
// cancellation stops it at once even while the server says nothing.
std::pair<QByteArray, QByteArray> HttpGet(const QString &address)
{
    EnsureCurlInitialised();
    if (RequestsCancelled()) {
        throw TranslationError(QStringLiteral("the translation was cancelled"));
    }
    // One copy taken at the start serves the whole request, so a later SetRequestLimits affects
    // only requests that begin after it.
    const RequestLimits limits = CurrentRequestLimits();
    const QByteArray url = address.toUtf8();

    // Declared before the handles, which point at them until they are cleaned up.
    Transfer transfer;
    transfer.maxBytes = limits.maxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CurlHandles handles;
    handles.easy = curl_easy_init();
    handles.multi = curl_multi_init();
    if (!handles.easy || !handles.multi) {
        throw TranslationError(QStringLiteral("the network library could not start a request"));
    }
    CURL *easy = handles.easy;

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Requests run on worker threads, and without this libcurl may use signals for timeouts, which
    // does not work in a program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    // With the next option this means: fail with a timeout when the speed stays below 1 byte per
    // second for stallSeconds. A slow reply that keeps moving is not cut off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Despite the double negative this turns progress reports on. Without it CheckCancelled would
    // never be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

    if (curl_multi_add_handle(handles.multi, easy) != CURLM_OK) {
        throw TranslationError(QStringLiteral("the network library could not start a request"));
    }
    // Set only after the add succeeded, so the destructor does not remove a handle that was never
    // added.
    handles.added = true;

    constexpr int SliceMs = 50;
    // Each round moves the transfer on, leaves when nothing is running, checks for cancellation
    // and then waits for network activity for at most SliceMs. Cancellation is therefore noticed
    // within about 50 ms on a silent connection.
    for (;;) {
        int running = 0;
        CURLMcode status = curl_multi_perform(handles.multi, &running);
        if (status == CURLM_OK && running == 0) {
            break;
        }
        if (status == CURLM_OK && RequestsCancelled()) {
            throw TranslationError(QStringLiteral("the translation was cancelled"));
        }
        if (status == CURLM_OK) {
            status = curl_multi_poll(handles.multi, nullptr, 0, SliceMs, nullptr);
        }
        if (status != CURLM_OK) {
            throw TranslationError(QStringLiteral("the translation request failed: %1")
                                       .arg(QString::fromUtf8(curl_multi_strerror(status))));
        }
    }

    // The loop status only covers the multi handle. How the transfer itself ended is told by its
    // DONE message, which has to be fetched here.
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(handles.multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
        }
    }
    if (result != CURLE_OK) {
        // libcurl owns this string and frees it with the handle, hence the copy into a QString.
        char *lastUrl = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &lastUrl);
        const QString lastAddress = lastUrl ? QString::fromUtf8(lastUrl) : address;
        long redirects = 0;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
        transfer.redirected = redirects > 0;
        ThrowForCurl(result, errorBuffer, lastAddress, transfer);
    }
    // Stays null when the reply has no Content-Type. The text belongs to the easy handle, so it is
    // copied before handles goes out of scope.
    char *contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    return {std::move(transfer.body), QByteArray(contentType ? contentType : "")};
}

} // namespace

// The input is expected to be UTF-8 already, since it is handled byte by byte: "é" is C3 A9 and
// becomes "%C3%A9".
QByteArray PercentEncode(const QByteArray &bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed. Without this cast, bytes from 0x80 up would be negative and
        // index Hex out of range.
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

// A single pass from left to right whose output is not read again, so "&amp;lt;" becomes "&lt;"
// and not "<". Positions count UTF-16 units.
QString DecodeHtmlEntities(const QString &text)
{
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
            // Skips "&#". For "&#39;" at position 0 the number starts at 2, the semicolon is at 4,
            // "39" gives an apostrophe and reading goes on at 5. An empty number, as in "&#;",
            // gives U+0000.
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
            // For "a & b" the message shows "& " and position 2.
            throw TranslationError(
                QStringLiteral("Invalid HTML encoded character (%1) at position %2")
                    .arg(input.mid(i, 1 + after))
                    .arg(i));
        }
    }
    return out;
}

// The parts are simply joined, so the endpoint must not end in "/", which SetTranslationEndpoint
// sees to. PercentEncode yields pure ASCII, so fromLatin1 loses nothing. "%7C" is the encoded "|"
// between the two codes.
QString RequestAddress(const QString &endpoint, const QString &text, const QString &source,
                       const QString &target)
{
    return endpoint + QLatin1String("/ajax/services/language/translate?v=1.0&q=") +
           QString::fromLatin1(PercentEncode(text.toUtf8())) + QLatin1String("&langpair=") +
           source + QLatin1String("%7C") + target;
}

// Only text that does not parse is an error. Valid JSON of another shape gives an empty text,
// which leaves RequestTranslation to look for the service's explanation.
QString ReadTranslatedText(const QString &decodedReply)
{
    std::istringstream stream(decodedReply.toStdString());
    nlohmann::json reply;
    try {
        // Reads the first complete value and leaves whatever follows it unread.
        stream >> reply;
    } catch (const nlohmann::json::exception &) {
        throw TranslationError(
            QStringLiteral("the translation service sent a reply that is not JSON"));
    }
    if (!reply.is_object()) {
        return {};
    }
    const auto data = reply.find("responseData");
    if (data == reply.end() || !data->is_object()) {
        return {};
    }
    const auto translated = data->find("translatedText");
    if (translated == data->end() || translated->is_null()) {
        return {};
    }
    if (translated->is_string()) {
        return QString::fromStdString(translated->get_ref<const std::string &>());
    }
    // Must come before dump, which calls itself for each level of nesting.
    if (DeeperThan(*translated, MaxJsonDepth)) {
        throw TranslationError(
            QStringLiteral("the translation service sent a translation nested too deeply"));
    }
    // An indent of -1 puts everything on one line, so { "a": 1 } becomes {"a":1}. The replace
    // handler substitutes malformed UTF-8 where the default would throw an exception that is not a
    // TranslationError.
    return QString::fromStdString(
        translated->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Parses the reply a second time, but only when no translation was found. Problems give an empty
// text because this is just a search for a better message.
QString ReadResponseDetails(const QString &decodedReply)
{
    std::istringstream stream(decodedReply.toStdString());
    nlohmann::json reply;
    try {
        stream >> reply;
    } catch (const nlohmann::json::exception &) {
        return {};
    }
    if (!reply.is_object()) {
        return {};
    }
    const auto details = reply.find("responseDetails");
    if (details == reply.end() || !details->is_string()) {
        return {};
    }
    // Details made of blanks alone become empty and so do not count as an explanation.
    return QString::fromStdString(details->get_ref<const std::string &>()).trimmed();
}

QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(body.mid(3));
    }
    // The mark is cut off and the byte order named outright, because ICU's UTF-16LE and UTF-16BE
    // converters would keep it as a character in front of the JSON.
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QString text;
        const bool little = body.startsWith("\xFF\xFE");
        if (DecodeWithIcu(body.mid(2), little ? "UTF-16LE" : "UTF-16BE", text)) {
            return text;
        }
    }
    const QByteArray charset = CharsetOf(contentType).toLower();
    // UTF-8 needs no ICU converter and goes straight to the last line. A charset ICU does not know
    // ends there too, so an odd header alone does not fail the request.
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QString text;
        if (DecodeWithIcu(body, charset, text)) {
            return text;
        }
    }
    return QString::fromUtf8(body);
}

// TMyThread::run hands this to RunTranslationJob as its request function. Entities are decoded
// over the whole reply before it is parsed as JSON, so a stray "&" anywhere in the body throws.
QString RequestTranslation(const QString &text, const QString &source, const QString &target)
{
    const QString address = RequestAddress(TranslationEndpoint(), text, source, target);
    const auto [body, contentType] = HttpGet(address);
    const QString reply = DecodeHtmlEntities(DecodeReplyBody(body, contentType));
    const QString translation = ReadTranslatedText(reply);
    // An empty translation without details is returned as it is, so callers must expect an empty
    // result.
    if (translation.isEmpty()) {
        // An answer without a translation that says why (an unsupported pair, for instance) is
        // a failure in the service's own words.
        const QString details = ReadResponseDetails(reply);
        if (!details.isEmpty()) {
            throw TranslationError(details);
        }
    }
    return translation;
}

QString DefaultEndpoint()
{
    return QStringLiteral(LEXORANT_ENDPOINT);
}

void SetTranslationEndpoint(const QString &endpoint)
{
    QString cleaned = endpoint.trimmed();
    while (cleaned.endsWith(u'/')) {
        cleaned.chop(1);
    }
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    // DefaultEndpoint takes no lock, so it can be called here. Calling TranslationEndpoint instead
    // would lock the same non-recursive mutex twice.
    settings.endpoint = cleaned.isEmpty() ? DefaultEndpoint() : cleaned;
}

// Returns a copy made under the lock, so the caller's text stays unchanged when the endpoint is
// set again.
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

// Copies the three limits under one lock, so a request never sees a mix of old and new values.
RequestLimits CurrentRequestLimits()
{
    ClientSettings &settings = Settings();
    const std::lock_guard lock(settings.mutex);
    return settings.limits;
}

// The flag stays set until someone passes false. TMyThread::abandonAll sets it and does not clear
// it.
void SetRequestsCancelled(bool cancelled)
{
    g_cancelled.store(cancelled);
}

// Besides stopping transfers, this is asked by TMyThread::run before it emits its result, so an
// abandoned job stays silent.
bool RequestsCancelled()
{
    return g_cancelled.load();
}
