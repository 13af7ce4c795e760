// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/ServiceClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <curl/curl.h>

// One blocking HTTP request through libcurl, the transfer under the translation client and the
// online service adapters; each of them words its own failures from the result. It follows no
// redirect (the address of one comes back in location), speaks only http and https, and waits
// in short slices so that a request cancelled on its thread (RequestCancelScope::cancelledHere())
// stops at once even while the server says nothing.

struct HttpTransferRequest
{
    QByteArray url;
    // A POST of body when set, else a GET.
    bool post = false;
    QByteArray body;
    // Whole header lines, "Name: value".
    QList<QByteArray> headers;
    int connectTimeoutMs = 0;
    // The transfer fails once it has gone this long without a byte.
    int stallSeconds = 0;
    qint64 maxReplyBytes = 0;
    // The whole request's limit; 0: none.
    qint64 deadlineMs = 0;
};

struct HttpTransferResult
{
    // CURLE_OK when an HTTP answer came. CURLE_FAILED_INIT: the network library could not start
    // the request; CURLE_UNRECOVERABLE_POLL: waiting on it failed (detail says how).
    CURLcode code = CURLE_OK;
    // libcurl's words for a failure.
    QString detail;
    // The body went past maxReplyBytes.
    bool tooLarge = false;
    long status = 0;
    QByteArray contentType;
    QByteArray body;
    // Where a 3xx answer sends the request; empty otherwise.
    QString location;
    // The value of a Retry-After header in seconds, or -1.
    int retryAfterSeconds = -1;
};

// Runs request. Throws TranslationError "the translation was cancelled" when it is cancelled,
// and when the network library cannot start at all; every other failure is in the result.
HttpTransferResult RunHttpTransfer(const HttpTransferRequest &request);

// "host:port" of an address, for messages ("[::1]:80" for an IPv6 host).
QString HostAndPort(const QString &address);
