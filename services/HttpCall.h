// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One blocking HTTP request of an online service adapter, through libcurl. It follows no
// redirect (a service that sends the request elsewhere could take its key along), speaks only
// http and https, keeps the client's limits (CurrentRequestLimits()) and stops at once when the
// request is cancelled on its thread (RequestCancelScope::cancelledHere(): the job stops, or
// requests are cancelled). Safe from any thread.

struct HttpCall
{
    QByteArray method = "GET";
    QString url;
    // Whole header lines, "Name: value".
    QList<QByteArray> headers;
    QByteArray body;
};

struct HttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // The value of a Retry-After header in seconds, or -1.
    int retryAfterSeconds = -1;
};

// Runs call. Throws TranslationError when no HTTP answer came (no connection, time out, reply too
// large, cancelled); serviceName leads those messages ("LibreTranslate: could not connect to
// 127.0.0.1:5000"). Any HTTP status is an answer.
HttpAnswer PerformHttpCall(const HttpCall &call, const QString &serviceName);
