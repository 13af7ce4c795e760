// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/HttpCall.h"

#include "translate/ServiceClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    int retryAfter = -1;
};

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (qint64(transfer->body.size()) + qint64(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

size_t ReadHeader(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "retry-after") {
        bool ok = false;
        const int seconds = line.mid(colon + 1).trimmed().toInt(&ok);
        if (ok && seconds >= 0)
            transfer->retryAfter = seconds;
    }
    return size * count;
}

int CheckCancelled(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return RequestsCancelled() ? 1 : 0;
}

QString HostAndPort(const QString &address)
{
    const QUrl url(address);
    QString host = url.host();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    return QStringLiteral("%1:%2").arg(host).arg(url.port(url.scheme() == u"https" ? 443 : 80));
}

[[noreturn]] void Fail(const QString &service, const QString &what)
{
    throw TranslationError(QStringLiteral("%1: %2").arg(service, what));
}

[[noreturn]] void ThrowForCurl(CURLcode code, const char *errorBuffer, const HttpCall &call,
                               const Transfer &transfer, const QString &service)
{
    const QString detail = QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code));
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        throw TranslationError(QStringLiteral("the translation was cancelled"));
    case CURLE_COULDNT_CONNECT:
        Fail(service, QStringLiteral("could not connect to %1").arg(HostAndPort(call.url)));
    case CURLE_COULDNT_RESOLVE_HOST:
        Fail(service, QStringLiteral("could not find the host \"%1\"").arg(QUrl(call.url).host()));
    case CURLE_OPERATION_TIMEDOUT:
        Fail(service, QStringLiteral("the service did not answer in time"));
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
        if (code == CURLE_FILESIZE_EXCEEDED || transfer.tooLarge)
            Fail(service, QStringLiteral("the service sent a reply larger than %1 bytes")
                              .arg(transfer.maxBytes));
        break;
    case CURLE_GOT_NOTHING:
        Fail(service, QStringLiteral("the service closed the connection without answering"));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        Fail(service, QStringLiteral("the connection to the service broke off"));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        Fail(service, QStringLiteral("could not make a secure connection: %1").arg(detail));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        Fail(service, QStringLiteral("the address \"%1\" is not valid").arg(call.url));
    default:
        break;
    }
    Fail(service, QStringLiteral("the request failed: %1").arg(detail));
}

struct Handles
{
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    curl_slist *headers = nullptr;
    bool added = false;
    ~Handles()
    {
        if (added)
            curl_multi_remove_handle(multi, easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

} // namespace

HttpAnswer PerformHttpCall(const HttpCall &call, const QString &serviceName)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (RequestsCancelled())
        throw TranslationError(QStringLiteral("the translation was cancelled"));
    const RequestLimits limits = CurrentRequestLimits();
    const QByteArray url = call.url.toUtf8();

    Transfer transfer;
    transfer.maxBytes = limits.maxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Handles handles;
    handles.easy = curl_easy_init();
    handles.multi = curl_multi_init();
    if (!handles.easy || !handles.multi)
        Fail(serviceName, QStringLiteral("the network library could not start a request"));
    CURL *easy = handles.easy;

    for (const QByteArray &line : call.headers)
        handles.headers = curl_slist_append(handles.headers, line.constData());
    // No "Expect: 100-continue" round trip before a larger body.
    handles.headers = curl_slist_append(handles.headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    if (call.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, call.body.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(call.body.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

    if (curl_multi_add_handle(handles.multi, easy) != CURLM_OK)
        Fail(serviceName, QStringLiteral("the network library could not start a request"));
    handles.added = true;
    for (;;) {
        int running = 0;
        CURLMcode status = curl_multi_perform(handles.multi, &running);
        if (status == CURLM_OK && running == 0)
            break;
        if (status == CURLM_OK && RequestsCancelled())
            throw TranslationError(QStringLiteral("the translation was cancelled"));
        if (status == CURLM_OK)
            status = curl_multi_poll(handles.multi, nullptr, 0, 50, nullptr);
        if (status != CURLM_OK)
            Fail(serviceName, QStringLiteral("the request failed: %1")
                                  .arg(QString::fromUtf8(curl_multi_strerror(status))));
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(handles.multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    }
    if (result != CURLE_OK)
        ThrowForCurl(result, errorBuffer, call, transfer, serviceName);

    HttpAnswer answer;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    answer.status = int(status);
    char *contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    answer.contentType = contentType ? QByteArray(contentType) : QByteArray();
    answer.body = std::move(transfer.body);
    answer.retryAfterSeconds = transfer.retryAfter;
    return answer;
}
