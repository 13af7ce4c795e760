// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/HttpTransfer.h"

#include <QUrl>

#include <memory>
#include <mutex>

namespace {

// Runs one HTTP request to its end on the calling thread and hands the outcome back as a value.
// RunHttpTransfer drives a single easy handle through a multi handle in a loop, while libcurl
// calls back into WriteBody and ReadHeader, which fill the result that is returned, and into
// CheckCancelled. Cancellation is looked at before the start, in the progress callback and between
// slices, and leaves as an exception; a transfer that fails is described in the result instead.
// The library is started once, before the first handle is made.
void EnsureCurlInitialised()
{
    static std::once_flag once;
    // Kept beside the once flag, so a failed start is not tried again: later calls throw the same
    // error.
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK) {
        throw TranslationError(QStringLiteral("the network library could not start: %1")
                                   .arg(QString::fromUtf8(curl_easy_strerror(result))));
    }
}

[[noreturn]] void ThrowCancelled()
{
    throw TranslationError(QStringLiteral("the translation was cancelled"));
}

// Where the body goes, and how much of it is accepted.
struct BodySink
{
    HttpTransferResult *result;
    qint64 maxBytes;
};

// Refuses a chunk whole when it would pass the limit, and a body of exactly maxBytes is accepted.
// With a limit of 10 and 8 bytes held, a chunk of 2 is appended; a chunk of 3 sets tooLarge and
// the body stays at 8.
size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<BodySink *>(user);
    const size_t bytes = size * count;
    if (qint64(sink->result->body.size()) + qint64(bytes) > sink->maxBytes) {
        sink->result->tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    sink->result->body.append(data, qsizetype(bytes));
    return bytes;
}

// Called with one header line at a time. "Retry-After: 120" stores 120; a date in its place fails
// toInt and leaves the earlier value. The full size is returned in either case, since a smaller
// count would make libcurl abort.
size_t ReadHeader(char *data, size_t size, size_t count, void *user)
{
    auto *result = static_cast<HttpTransferResult *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "retry-after") {
        bool ok = false;
        const int seconds = line.mid(colon + 1).trimmed().toInt(&ok);
        if (ok && seconds >= 0) {
            result->retryAfterSeconds = seconds;
        }
    }
    return size * count;
}

int CheckCancelled(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which RunHttpTransfer
    // turns into the cancelled error.
    return RequestCancelScope::cancelledHere() ? 1 : 0;
}

struct CurlHandles
{
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    curl_slist *headers = nullptr;
    bool added = false;

    // The order matters: the easy handle leaves the multi handle before either is cleaned up, and
    // the header list goes last because the easy handle points at it. Early returns and exceptions
    // pass through here too.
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
        curl_slist_free_all(headers);
    }
};

} // namespace

HttpTransferResult RunHttpTransfer(const HttpTransferRequest &request)
{
    EnsureCurlInitialised();
    if (RequestCancelScope::cancelledHere()) {
        ThrowCancelled();
    }
    // Declared before the handles, which point at them until they are cleaned up.
    HttpTransferResult result;
    BodySink sink{&result, request.maxReplyBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CurlHandles handles;
    handles.easy = curl_easy_init();
    handles.multi = curl_multi_init();
    if (!handles.easy || !handles.multi) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    CURL *easy = handles.easy;

    for (const QByteArray &line : request.headers) {
        handles.headers = curl_slist_append(handles.headers, line.constData());
    }
    // The body goes with the request at once: no waiting for a "100 Continue".
    handles.headers = curl_slist_append(handles.headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
    if (request.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the bytes, so request must stay unchanged
        // until the transfer ends. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.deadlineMs > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.deadlineMs));
    }
    // Less than one byte per second for stallSeconds counts as a stall.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    // This stops a reply whose announced length is too large; WriteBody catches one that announces
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &result);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

    if (curl_multi_add_handle(handles.multi, easy) != CURLM_OK) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    handles.added = true;

    // The longest wait in one poll, and so about the longest a silent server can delay the notice
    // of a cancel.
    constexpr int SliceMs = 50;
    for (;;) {
        int running = 0;
        CURLMcode status = curl_multi_perform(handles.multi, &running);
        // Tested before the cancel check, so a transfer that has just finished still goes on to
        // have its outcome read.
        if (status == CURLM_OK && running == 0) {
            break;
        }
        if (status == CURLM_OK && RequestCancelScope::cancelledHere()) {
            ThrowCancelled();
        }
        if (status == CURLM_OK) {
            status = curl_multi_poll(handles.multi, nullptr, 0, SliceMs, nullptr);
        }
        if (status != CURLM_OK) {
            result.code = CURLE_UNRECOVERABLE_POLL;
            result.detail = QString::fromUtf8(curl_multi_strerror(status));
            return result;
        }
    }

    int left = 0;
    // How the transfer itself ended is reported here; curl_multi_perform reports trouble with the
    // multi handle.
    while (CURLMsg *message = curl_multi_info_read(handles.multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result.code = message->data.result;
        }
    }
    if (result.code == CURLE_ABORTED_BY_CALLBACK) {
        ThrowCancelled();
    }
    if (result.code != CURLE_OK) {
        result.detail =
            QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(result.code));
        return result;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    // The string belongs to the easy handle, so it is copied before the handles are cleaned up.
    char *contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    result.contentType = QByteArray(contentType ? contentType : "");
    if (result.status >= 300 && result.status < 400) {
        char *next = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
        if (next) {
            result.location = QString::fromUtf8(next);
        }
    }
    return result;
}

QString HostAndPort(const QString &address)
{
    const QUrl url(address);
    QString host = url.host();
    if (host.contains(u':')) {
        host = u'[' + host + u']';
    }
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1:%2").arg(host).arg(port);
}
