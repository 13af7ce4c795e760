# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""HTTP requests written byte for byte, for requests no well-behaved client sends."""

import json
import socket
import time

TRANSLATE = '/ajax/services/language/translate'


class Reply:
    def __init__(self, data):
        self.data = data
        head, _, self.body = data.partition(b'\r\n\r\n')
        lines = head.split(b'\r\n')
        try:
            self.status = int(lines[0].split()[1])
        except (IndexError, ValueError):
            self.status = None
        self.headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(b':')
            self.headers[name.strip().lower().decode('latin-1')] = value.strip().decode('latin-1')

    def document(self):
        return json.loads(self.body)

    def __repr__(self):
        return 'Reply(%r)' % self.data[:300]


def exchange(port, data, timeout=10, shut_write=False):
    """Sends data and reads until the server closes the connection (or timeout seconds);
    a reset after the reply keeps what had arrived."""
    with socket.create_connection(('127.0.0.1', port), timeout=timeout) as sock:
        try:
            sock.sendall(data)
            if shut_write:
                sock.shutdown(socket.SHUT_WR)
        except (BrokenPipeError, ConnectionResetError):
            pass
        received = b''
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                chunk = sock.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            received += chunk
        return Reply(received)


def request(port, method, target, headers=None, body=b'', host=None):
    """The bytes of one request, closing the connection after it."""
    host = '127.0.0.1:%d' % port if host is None else host
    lines = ['%s %s HTTP/1.1' % (method, target)]
    if host is not False:
        lines.append('Host: ' + host)
    lines.append('Connection: close')
    for name, value in (headers or {}).items():
        lines.append('%s: %s' % (name, value))
    framed = {name.lower() for name in (headers or {})} & {'content-length', 'transfer-encoding'}
    if body and not framed:
        lines.append('Content-Length: %d' % len(body))
    return ('\r\n'.join(lines) + '\r\n\r\n').encode('latin-1') + body


def healthy(port, timeout=1.0):
    """Whether a normal request is answered with a translation within timeout seconds."""
    target = TRANSLATE + '?v=1.0&q=Good+morning.&langpair=en%7Ces'
    started = time.monotonic()
    try:
        reply = exchange(port, request(port, 'GET', target), timeout=timeout)
    except OSError:
        return False
    return (reply.status == 200 and time.monotonic() - started <= timeout
            and b'translatedText' in reply.body)
