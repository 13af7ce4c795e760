// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small real HTTP/1.1 server on 127.0.0.1 for tests. It listens on a free port, records every
// request, and answers each from a scripted list (then from a handler, then with 404). A reply may
// come late, never come (stall), reset the connection, close it without a word, or carry a huge
// body. Each connection is served on a thread of its own, so slow and fast requests overlap.
// The questions a client asks about the service itself (GET /capabilities, GET /warm) are kept
// apart: answered by the probe handler (404 by default, as a classic peer answers), listed by
// probes(), never taken from the script nor counted in requests().
//
//   TestHttpServer server;
//   server.enqueue(TestReply::translation("Bonjour"));
//   SetTranslationEndpoint(server.endpoint());

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

struct TestRequest
{
    QByteArray method;
    // The request target as sent: path and query, byte for byte.
    QByteArray target;
    // Request line and header lines, without the blank line that ends them.
    QByteArray head;
    // The body, as long as its Content-Length said.
    QByteArray body;

    // The value of a header (name matched case-insensitively), or empty.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n').mid(1)) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
    }

    // A query parameter, or a field of a form body, decoded as a form field ("+" is a space),
    // read as UTF-8.
    QString param(const QByteArray &name) const
    {
        const int question = target.indexOf('?');
        if (question < 0 && body.isEmpty()) {
            return {};
        }
        const QByteArray fields = question < 0 ? body : target.mid(question + 1);
        for (const QByteArray &pair : fields.split('&')) {
            if (pair.startsWith(name + '=')) {
                QByteArray value = pair.mid(name.size() + 1);
                value.replace('+', ' ');
                return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
            }
        }
        return {};
    }
};

struct TestReply
{
    enum class Kind {
        Answer, // send the reply below
        Stall,  // read the request and then say nothing until the client or the server gives up
        Reset,  // answer the request with a TCP reset
        Close,  // close the connection without a byte
    };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    // Extra raw header lines, each ending in CR LF ("Location: ...\r\n").
    QByteArray headers;
    // Wait this long before answering.
    int delayMs = 0;
    // Bytes of filler ("x") sent after the body, for huge replies.
    qint64 fillBytes = 0;
    // Announce the length; without it the body ends when the connection closes.
    bool sendLength = true;

    static TestReply json(const QByteArray &body, int status = 200)
    {
        TestReply reply;
        reply.body = body;
        reply.status = status;
        return reply;
    }

    // The service's usual answer: {"responseData":{"translatedText":"<text>"}, ...}.
    static TestReply translation(const QString &text)
    {
        QByteArray escaped;
        for (const char c : text.toUtf8()) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                escaped += '\\';
                escaped += c;
            } else if (byte < 0x20) {
                escaped += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                escaped += c;
            }
        }
        return json("{\"responseData\":{\"translatedText\":\"" + escaped +
                    "\"},\"responseDetails\":null,\"responseStatus\":200}");
    }

    static TestReply ofKind(Kind kind)
    {
        TestReply reply;
        reply.kind = kind;
        return reply;
    }
};

class TestHttpServer
{
public:
    using Handler = std::function<TestReply(const TestRequest &)>;

    TestHttpServer()
    {
        if (::pipe2(m_wake, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~TestHttpServer() { stop(); }

    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    quint16 port() const { return m_port; }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Replies used in order, one per request.
    void enqueue(const TestReply &reply)
    {
        const std::lock_guard lock(m_mutex);
        m_script.push_back(reply);
    }

    // Answers requests once the scripted list is used up.
    void setHandler(Handler handler)
    {
        const std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }

    QList<TestRequest> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Answers GET /capabilities and GET /warm.
    void setProbeHandler(Handler handler)
    {
        const std::lock_guard lock(m_mutex);
        m_probeHandler = std::move(handler);
    }

    QList<TestRequest> probes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_probes;
    }

    // Waits until at least count requests have come in; false on timeout.
    bool waitForRequests(int count, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_requests.size() >= count; });
    }

    // Ends stalls and delays, closes every connection and joins every thread.
    void stop()
    {
        if (m_stopped.exchange(true)) {
            return;
        }
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        std::vector<std::thread> connections;
        {
            const std::lock_guard lock(m_mutex);
            connections.swap(m_connections);
        }
        for (std::thread &connection : connections) {
            connection.join();
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

private:
    // Waits for fd to be ready for events; false when the server stops first or on timeout.
    bool waitFor(int fd, short events, int timeoutMs = -1) const
    {
        pollfd fds[2] = {{fd, events, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }

    void acceptLoop()
    {
        for (;;) {
            if (!waitFor(m_listener, POLLIN)) {
                return;
            }
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    void serve(int client)
    {
        // Reads from the client into data until enough() holds; false when the client hangs up
        // or the server stops first.
        const auto readUntil = [&](QByteArray &data, const auto &enough) {
            while (!enough()) {
                if (!waitFor(client, POLLIN)) {
                    return false;
                }
                char buffer[65536];
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return false;
                }
                data.append(buffer, got);
            }
            return true;
        };
        QByteArray head;
        if (!readUntil(head, [&] { return head.contains("\r\n\r\n"); })) {
            return;
        }
        QByteArray body = head.mid(head.indexOf("\r\n\r\n") + 4);
        head.truncate(head.indexOf("\r\n\r\n"));
        TestRequest request;
        request.head = head;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qint64 length = request.header("Content-Length").toLongLong();
        if (!readUntil(body, [&] { return body.size() >= length; })) {
            return;
        }
        request.body = body.left(length);
        const QByteArray path = request.target.split('?').value(0);
        const bool probe = request.method == "GET" && (path == "/capabilities" || path == "/warm");

        TestReply reply;
        {
            const std::lock_guard lock(m_mutex);
            const Handler &handler = probe ? m_probeHandler : m_handler;
            if (probe) {
                m_probes.append(request);
            } else {
                m_requests.append(request);
                m_arrived.notify_all();
            }
            if (!probe && !m_script.empty()) {
                reply = m_script.front();
                m_script.pop_front();
            } else if (handler) {
                reply = handler(request);
            } else {
                reply.status = 404;
                reply.body = "{}";
            }
        }
        if (reply.delayMs > 0) {
            pollfd wake{m_wake[0], POLLIN, 0};
            if (::poll(&wake, 1, reply.delayMs) != 0) {
                return;
            }
        }
        switch (reply.kind) {
        case TestReply::Kind::Stall:
            // Returns when the client hangs up or the server stops.
            waitFor(client, POLLIN | POLLRDHUP);
            return;
        case TestReply::Kind::Reset: {
            const linger abort{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            return;
        }
        case TestReply::Kind::Close:
            return;
        case TestReply::Kind::Answer:
            break;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        if (!reply.contentType.isEmpty()) {
            out += "Content-Type: " + reply.contentType + "\r\n";
        }
        if (reply.sendLength) {
            out += "Content-Length: " + QByteArray::number(reply.body.size() + reply.fillBytes) +
                   "\r\n";
        }
        out += reply.headers + "Connection: close\r\n\r\n" + reply.body;
        if (!sendAll(client, out.constData(), out.size())) {
            return;
        }
        const QByteArray filler(64 * 1024, 'x');
        for (qint64 left = reply.fillBytes; left > 0;) {
            const qint64 piece = qMin<qint64>(left, filler.size());
            if (!sendAll(client, filler.constData(), piece)) {
                return;
            }
            left -= piece;
        }
        ::shutdown(client, SHUT_WR);
        // Let the client read everything before the socket closes.
        waitFor(client, POLLIN | POLLRDHUP, 2000);
    }

    bool sendAll(int client, const char *data, qint64 size) const
    {
        while (size > 0) {
            if (!waitFor(client, POLLOUT)) {
                return false;
            }
            const ssize_t sent = ::send(client, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= sent;
        }
        return true;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<TestReply> m_script;
    Handler m_handler;
    Handler m_probeHandler;
    QList<TestRequest> m_requests;
    QList<TestRequest> m_probes;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
    std::atomic<bool> m_stopped{false};
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
};

Q_DECLARE_METATYPE(TestReply)
