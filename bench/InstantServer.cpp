// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/InstantServer.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

// Answers HTTP requests on the loopback interface by echoing the q parameter back as JSON. The
// constructor opens the socket and a wake pipe, then starts one thread, which polls the pipe, the
// listener and its clients, cuts complete request heads from per-client buffers and writes
// replies. Those buffers belong to that thread alone, while the request counter is atomic because
// other threads may read it. The destructor wakes the thread through the pipe and joins it before
// closing the descriptors.
QByteArray QueryValue(const QByteArray &target, const QByteArray &name)
{
    const int question = int(target.indexOf('?'));
    if (question < 0)
        return {};
    // Split before decoding, so an encoded %26 inside the text does not end the value.
    for (const QByteArray &pair : target.mid(question + 1).split('&')) {
        if (pair.startsWith(name + '=')) {
            QByteArray value = pair.mid(name.size() + 1);
            // Done before percent-decoding, so that an encoded plus survives: a+b%2Bc becomes "a
            // b+c".
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value);
        }
    }
    return {};
}

QByteArray JsonString(const QByteArray &utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(utf8.size() + 16);
    out.append('"');
    for (const char c : utf8) {
        // char may be signed; without the cast, UTF-8 bytes above 0x7F would be negative and be
        // escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(c);
        } else if (byte < 0x20) {
            out.append("\\u00");
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0xF]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
    return out;
}

// send may accept only part of the data, so it is repeated from the first unsent byte.
// MSG_NOSIGNAL turns a connection closed by the client into a false result instead of a SIGPIPE
// that would end the process.
bool WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n =
            send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QByteArray InstantReply(const QByteArray &target)
{
    return "{\"responseData\":{\"translatedText\":" + JsonString(QueryValue(target, "q")) +
           "},\"responseDetails\":null,\"responseStatus\":200}";
}

InstantServer::InstantServer()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return;
    const int yes = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(m_listen, 64) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        close(m_listen);
        // Keeps the destructor from closing the descriptor a second time. m_port is still 0, so
        // listening() is false.
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

InstantServer::~InstantServer()
{
    if (m_thread.joinable()) {
        const char stop = 'x';
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &stop, 1);
        // serve() uses the descriptors closed below, so it must have returned first.
        m_thread.join();
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

QString InstantServer::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void InstantServer::serve()
{
    // The keys are the open client descriptors, the values the bytes received but not yet
    // answered.
    std::map<int, QByteArray> buffers;
    for (;;) {
        // Rebuilt each round with the pipe at 0 and the listener at 1, so clients start at index
        // 2. A client accepted in this round is first polled in the next.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const auto &entry : buffers)
            fds.push_back({entry.first, POLLIN, 0});
        if (poll(fds.data(), nfds_t(fds.size()), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int yes = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                buffers[client];
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const int fd = fds[i].fd;
            QByteArray &buffer = buffers[fd];
            char chunk[16384];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            // Zero means the client closed the connection, a negative count an error; either way
            // it is dropped below.
            bool keep = n > 0;
            if (keep)
                buffer.append(chunk, n);
            // One read may hold several requests or only part of one. Each complete head is
            // answered in order, and an unfinished rest stays buffered.
            for (;;) {
                const int end = int(buffer.indexOf("\r\n\r\n"));
                if (!keep || end < 0)
                    break;
                const QByteArray head = buffer.left(end);
                buffer.remove(0, end + 4);
                const QByteArray requestLine = head.left(head.indexOf("\r\n"));
                const QList<QByteArray> parts = requestLine.split(' ');
                const QByteArray target = parts.size() >= 2 ? parts[1] : QByteArray();
                const QByteArray body = InstantReply(target);
                // The connection stays open, so the client needs the exact byte count to know
                // where the reply ends.
                const QByteArray reply =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n"
                    "Content-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body;
                m_requests.fetch_add(1);
                keep = WriteAll(fd, reply);
            }
            if (!keep) {
                close(fd);
                buffers.erase(fd);
            }
        }
    }
    for (const auto &entry : buffers)
        close(entry.first);
}
