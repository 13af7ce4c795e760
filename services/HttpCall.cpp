// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/HttpCall.h"

#include "translate/HttpTransfer.h"

#include <QUrl>

namespace {

// Because this never returns, the cases in ThrowForCurl() need no break after it; if it could
// return, they would fall through to the next message.
[[noreturn]] void Fail(const QString &service, const QString &what)
{
    throw TranslationError(QStringLiteral("%1: %2").arg(service, what));
}

// Expects a result whose code is not CURLE_OK and always throws. Codes without a message of their
// own leave the switch and reach the last Fail(), which passes on the transfer's detail text.
[[noreturn]] void ThrowForCurl(const HttpTransferResult &result, const HttpCall &call,
                               qint64 maxBytes, const QString &service)
{
    const QString &detail = result.detail;
    switch (result.code) {
    case CURLE_FAILED_INIT:
        Fail(service, QStringLiteral("the network library could not start a request"));
    case CURLE_COULDNT_CONNECT:
        Fail(service, QStringLiteral("could not connect to %1").arg(HostAndPort(call.url)));
    case CURLE_COULDNT_RESOLVE_HOST:
        Fail(service, QStringLiteral("could not find the host \"%1\"").arg(QUrl(call.url).host()));
    case CURLE_OPERATION_TIMEDOUT:
        Fail(service, QStringLiteral("the service did not answer in time"));
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
        // A write error means an oversized reply only when the transfer also set tooLarge. Without
        // that flag it breaks out to the general message, so no size limit is blamed wrongly.
        if (result.code == CURLE_FILESIZE_EXCEEDED || result.tooLarge)
            Fail(service,
                 QStringLiteral("the service sent a reply larger than %1 bytes").arg(maxBytes));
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

} // namespace

// Blocks until RunHttpTransfer() is done. The current limits are read once at the start and copied
// into the request, so they stay the same for the whole call.
HttpAnswer PerformHttpCall(const HttpCall &call, const QString &serviceName)
{
    const RequestLimits limits = CurrentRequestLimits();
    HttpTransferRequest request;
    request.url = call.url.toUtf8();
    // The comparison is exact and case-sensitive: "POST" sets the flag, "GET" leaves it false.
    request.post = call.method == "POST";
    request.body = call.body;
    request.headers = call.headers;
    request.connectTimeoutMs = limits.connectTimeoutMs;
    request.stallSeconds = limits.stallSeconds;
    request.maxReplyBytes = limits.maxReplyBytes;
    HttpTransferResult result = RunHttpTransfer(request);
    // The limit comes from the request, so the message names the one this transfer ran with. Only
    // curl's code decides here: a 404 or 500 that arrives with CURLE_OK goes back to the caller as
    // a status.
    if (result.code != CURLE_OK)
        ThrowForCurl(result, call, request.maxReplyBytes, serviceName);

    HttpAnswer answer;
    answer.status = int(result.status);
    answer.contentType = std::move(result.contentType);
    answer.body = std::move(result.body);
    answer.retryAfterSeconds = result.retryAfterSeconds;
    return answer;
}
