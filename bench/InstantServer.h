// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A translation service on 127.0.0.1 that answers at once: every GET gets 200 and the classic
// reply whose translatedText is the request's q, decoded. One thread serves every connection,
// keep-alive included, so the cost it adds is the same for every client that talks to it.
class InstantServer
{
public:
    InstantServer();
    ~InstantServer();
    InstantServer(const InstantServer &) = delete;
    InstantServer &operator=(const InstantServer &) = delete;

    bool listening() const { return m_port > 0; }
    // "http://127.0.0.1:<port>"
    QString endpoint() const;
    quint64 requests() const { return m_requests.load(); }

private:
    void serve();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<quint64> m_requests{0};
    std::thread m_thread;
};

// The body the server sends for a request target ("/path?v=1.0&q=...&langpair=...").
QByteArray InstantReply(const QByteArray &target);
