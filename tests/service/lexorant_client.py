# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Lexorant's client does on the wire, for the service's tests: the request address and the
reading of a reply (entities decoded in the whole body, then the JSON read, then the job's clean-up
of "#39;", "&quot;" and "<br>"), held to the client's rules: a reply without a translation fails
in the service's own words (responseDetails) or with its HTTP status. Plain text (format=text)
goes as a form in a POST body and comes back untouched."""

import json
import re
import urllib.error
import urllib.request

_UNRESERVED = set(b'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$\'()*-.@_')


def percent_encode(data):
    out = []
    for byte in data:
        if byte == 0:
            break
        if byte in _UNRESERVED:
            out.append(chr(byte))
        elif byte == 0x20:
            out.append('+')
        else:
            out.append('%%%02X' % byte)
    return ''.join(out)


def request_address(endpoint, text, source, target):
    return '%s/ajax/services/language/translate?v=1.0&q=%s&langpair=%s%%7C%s' % (
        endpoint, percent_encode(text.encode('utf-8')), source, target)


def chunk_text(lines):
    return ''.join(line + '<br>\r\n' for line in lines)


def decode_entities(text):
    """The client's decoder: &amp; &lt; &gt; &quot; and numeric references; any other "&" fails."""
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != '&':
            out.append(ch)
            i += 1
            continue
        rest = text[i + 1:]
        for name, value in (('amp;', '&'), ('lt;', '<'), ('gt;', '>'), ('quot;', '"')):
            if rest.startswith(name):
                out.append(value)
                i += 1 + len(name)
                break
        else:
            match = re.match(r'#([^;]*)(;|$)', rest)
            if not match:
                raise ValueError('Invalid HTML encoded character (&%s) at position %d'
                                 % (rest[:1], i))
            number = match.group(1).strip()
            hexadecimal = re.match(r'(?:0[xX]|[xX$])([0-9a-fA-F]*)', number)
            digits = re.match(r'[+-]?[0-9]*', number).group(0)
            value = int(hexadecimal.group(1) or '0', 16) if hexadecimal else int(digits or '0')
            out.append(chr(value & 0xFFFF))
            i += 1 + match.end()
    return ''.join(out)


class ServiceFailure(Exception):
    """A reply that carries no translation."""


def _translation(document, status):
    data = document.get('responseData') if isinstance(document, dict) else None
    text = data.get('translatedText') if isinstance(data, dict) else None
    if text is not None and not isinstance(text, str):
        text = json.dumps(text, separators=(',', ':'))
    if not text:
        details = document.get('responseDetails') if isinstance(document, dict) else None
        if isinstance(details, str) and details.strip():
            raise ServiceFailure(details.strip())
        raise ServiceFailure('the translation service answered HTTP %d without a translation'
                             % status)
    return text


def read_reply(body, status=200):
    """The translation Lexorant shows for a classic reply body (bytes); ServiceFailure when the
    reply holds none."""
    document = json.JSONDecoder().raw_decode(decode_entities(body.decode('utf-8')))[0]
    text = _translation(document, status)
    return text.replace('#39;', "'").replace('&quot;', '"').replace('<br>', '\r\n')


def read_text_reply(body, status=200):
    """The translation of a plain-text reply, untouched."""
    return _translation(json.loads(body.decode('utf-8')), status)


def text_request(endpoint, text, source, target):
    """(address, body) of a plain-text request."""
    body = 'v=1.0&q=%s&langpair=%s%%7C%s&format=text' % (
        percent_encode(text.encode('utf-8')), source, target)
    return endpoint + '/ajax/services/language/translate', body.encode('ascii')


def get(address, timeout=60, body=None, headers=None):
    """(HTTP status, body bytes) of a GET, or of a POST of a form when body is given."""
    request = urllib.request.Request(address, data=body, headers=dict(headers or {}))
    if body is not None:
        request.add_header('Content-Type', 'application/x-www-form-urlencoded')
    try:
        with urllib.request.urlopen(request, timeout=timeout) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


def translate_text(endpoint, text, source, target, timeout=60):
    """The translation of plain text; ServiceFailure when the service gives none."""
    address, body = text_request(endpoint, text, source, target)
    status, reply = get(address, timeout=timeout, body=body)
    return read_text_reply(reply, status)
