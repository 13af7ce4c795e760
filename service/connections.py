# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The service's connections, kept within bounds whatever a client does.

Headers must arrive within seconds and fit HEADER_BYTES, an idle connection is closed after
seconds, and at most max_connections are open at once: when a new one would be too many, or
the process runs out of file descriptors, the connection that has waited longest without a
request being answered on it is closed to make room. When every connection is busy with a
request, a new one is answered 503 (from a descriptor held in reserve when none is left), with
one line in the log a minute instead of one per attempt. Answers the server gives on its own (too many
connections, header block too large) are sent before a lingering close, which reads what the
client still sends for a moment, so that the client reads the answer instead of a reset.
"""

import collections
import errno
import logging
import os
import socket
import time

import tornado.httpserver
import tornado.iostream
import tornado.ioloop

import textcodec

# The request line and headers together; a longer request line is answered 413, longer
# headers 431.
HEADER_BYTES = 64 * 1024
# Seconds a connection may take for a request's headers, for its body, or stay idle.
CONNECTION_SECONDS = 10
# How long a connection must have gone without a request before it may be closed to make room:
# a client's request follows its connection within milliseconds.
_IDLE_BEFORE_EVICTION = 0.1
# What a lingering close reads at most before it closes.
_LINGER_BYTES = 4 * 1024 * 1024
_LINGER_SECONDS = 2.0


def raw_response(status, reason, body):
    """A whole HTTP/1.1 response that closes the connection."""
    return (b'HTTP/1.1 %d %s\r\nContent-Type: application/json; charset=UTF-8\r\n'
            b'Content-Length: %d\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n'
            % (status, reason.encode('ascii'), len(body))) + body


def linger_close(sock, data=b''):
    """Sends data, stops writing, and closes the socket once the client has stopped sending
    (or after a bounded read)."""
    try:
        sock.setblocking(False)
        if data:
            sock.send(data)
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        sock.close()
        return
    loop = tornado.ioloop.IOLoop.current()
    state = {'read': 0, 'closed': False}

    def close():
        if state['closed']:
            return
        state['closed'] = True
        try:
            loop.remove_handler(sock.fileno())
        except (KeyError, ValueError, OSError):
            pass
        sock.close()

    def readable(fd, events):
        try:
            chunk = sock.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            chunk = b''
        state['read'] += len(chunk)
        if not chunk or state['read'] > _LINGER_BYTES:
            close()

    try:
        loop.add_handler(sock.fileno(), readable, tornado.ioloop.IOLoop.READ)
    except (ValueError, OSError):
        sock.close()
        return
    loop.call_later(_LINGER_SECONDS, close)


class _GuardedStream(tornado.iostream.IOStream):
    """A connection's stream that answers a header block over the limit instead of just
    dropping the connection. busy: a request on it is being answered; idle_since: when the
    last one was answered, or the connection was made; linger: closing it waits for the client
    to stop sending (a request refused before its body was read)."""

    busy = False
    linger = False

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.idle_since = time.monotonic()

    def close_fd(self):
        if isinstance(self.error, tornado.iostream.UnsatisfiableReadError) and self.socket:
            buffered = bytes(self._read_buffer[self._read_buffer_pos:])
            line_end = buffered.find(b'\n')
            if line_end < 0 or line_end > HEADER_BYTES // 2:
                status, reason, text = 413, 'Payload Too Large', 'the request address is too long'
            else:
                status, reason, text = (431, 'Request Header Fields Too Large',
                                        'the request headers are too large')
            logging.warning('%d: %s', status, text)
            sock, self.socket = self.socket, None
            linger_close(sock, raw_response(status, reason, textcodec.error_body(status, text)))
            return
        if self.linger and self.socket:
            sock, self.socket = self.socket, None
            linger_close(sock)
            return
        super().close_fd()


class GuardedHTTPServer(tornado.httpserver.HTTPServer):
    """An HTTP server with the bounds above."""

    def initialize(self, application, max_connections=256, max_body_bytes=1024 * 1024,
                   connection_seconds=CONNECTION_SECONDS):
        # Tornado waits for a request's headers as long as a connection may be idle. Its own
        # body limit is a little over the handlers' one, which answer in the route's shape.
        super().initialize(application, idle_connection_timeout=connection_seconds,
                           body_timeout=connection_seconds, max_header_size=HEADER_BYTES,
                           max_body_size=max_body_bytes + 65536, decompress_request=False)
        self.max_connections = max_connections
        self._streams = collections.OrderedDict()  # open connections' streams, oldest first
        self._reserve = None
        self._last_warning = {}
        self._take_reserve()

    def _take_reserve(self):
        if self._reserve is None:
            try:
                self._reserve = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
            except OSError:
                self._reserve = None

    def _warn_now_and_then(self, key, message):
        now = time.monotonic()
        if now - self._last_warning.get(key, -1e9) >= 60:
            self._last_warning[key] = now
            logging.warning('%s', message)

    def add_sockets(self, sockets):
        loop = tornado.ioloop.IOLoop.current()
        for sock in sockets:
            self._sockets[sock.fileno()] = sock
            self._handlers[sock.fileno()] = self._accept_on(loop, sock)

    def _accept_on(self, loop, sock):
        state = {'removed': False, 'paused': False}

        def resume():
            state['paused'] = False
            if not state['removed']:
                loop.add_handler(sock, accept, tornado.ioloop.IOLoop.READ)

        def pause(seconds):
            state['paused'] = True
            loop.remove_handler(sock)
            loop.call_later(seconds, resume)

        def accept(fd, events):
            for _ in range(128):
                if state['removed']:
                    return
                try:
                    connection, address = sock.accept()
                except BlockingIOError:
                    return
                except ConnectionAbortedError:
                    continue
                except OSError as e:
                    if e.errno not in (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM):
                        raise
                    if self._close_an_idle_one() or self._out_of_descriptors(sock):
                        continue
                    pause(0.1)
                    return
                if self._open_count() >= self.max_connections and not self._close_an_idle_one():
                    self._warn_now_and_then('connections', 'too many connections busy (%d): '
                                            'new ones are answered 503' % self.max_connections)
                    linger_close(connection, raw_response(
                        503, 'Service Unavailable',
                        textcodec.error_body(503, 'the service has too many connections open')))
                    continue
                self._handle_connection(connection, address)

        def remove():
            state['removed'] = True
            if not state['paused']:
                loop.remove_handler(sock)

        loop.add_handler(sock, accept, tornado.ioloop.IOLoop.READ)
        return remove

    def _open_count(self):
        for stream in [s for s in self._streams if s.closed()]:
            del self._streams[stream]
        return len(self._streams)

    def _close_an_idle_one(self):
        """Closes the oldest connection on which no request is being answered."""
        now = time.monotonic()
        for stream in self._streams:
            if (not stream.closed() and not stream.busy
                    and now - stream.idle_since >= _IDLE_BEFORE_EVICTION):
                del self._streams[stream]
                stream.close()
                return True
        return False

    def _out_of_descriptors(self, sock):
        """Answers one waiting connection 503 from the reserve descriptor; False when there
        was none to answer or no reserve."""
        self._warn_now_and_then('descriptors', 'out of file descriptors: new connections '
                                'are answered 503')
        if self._reserve is None:
            self._take_reserve()
            return False
        os.close(self._reserve)
        self._reserve = None
        try:
            connection, _ = sock.accept()
        except OSError:
            connection = None
        if connection is not None:
            connection.setblocking(False)
            try:
                connection.send(raw_response(503, 'Service Unavailable', textcodec.error_body(
                    503, 'the service is out of file descriptors; try again later')))
                connection.shutdown(socket.SHUT_WR)
                # What the client has sent already is read, so that closing sends no reset
                # that would throw the answer away.
                for _ in range(16):
                    if not connection.recv(65536):
                        break
            except OSError:
                pass
            connection.close()
        self._take_reserve()
        return connection is not None

    def _handle_connection(self, connection, address):
        stream = _GuardedStream(connection, max_buffer_size=self.max_buffer_size,
                                read_chunk_size=self.read_chunk_size)
        self._streams[stream] = None
        self.handle_stream(stream, address)
