# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Text on its way between the wire and the Apertium engine.

A request's text is plain text in which "<br>" ends a line; Lexorant follows every marker with a
line break of its own. The engine reads HTML: each line is escaped, the markers become real
tags, and symbols go in as character references, which the engine carries through untouched
instead of reading them as words: the characters it uses as marks of its own ("*", "#", "@"),
and the ones some language pairs drop or garble ('"', "%", "+"). Whatever bare mark comes out
of the engine is therefore the engine's own and is removed. The reply carries the lines HTML-escaped
and joined by "<br>", since Lexorant decodes character references in the whole reply before it
reads the JSON.
"""

import json
import re

LINE_MARKER = '<br>'

# Characters that go to the engine as character references.
_ENGINE_ESCAPES = {
    '&': '&amp;',
    '<': '&lt;',
    '>': '&gt;',
    '"': '&quot;',
    '#': '&#35;',
    '%': '&#37;',
    '*': '&#42;',
    '+': '&#43;',
    '@': '&#64;',
}

# Characters escaped in the reply. A double quote is left to JSON ("\""): a reference would
# become a bare quote inside the JSON string once the client has decoded it.
_REPLY_ESCAPES = {
    '&': '&amp;',
    '<': '&lt;',
    '>': '&gt;',
    "'": '&#39;',
}

# Marks the engine writes in front of a word: "*" unknown word, "#" word it could not generate,
# "@" word without a bilingual entry, "~" a post-generation trigger left over.
_ENGINE_MARKS = frozenset('*#@~')

_NAMED_REFERENCES = {'amp': '&', 'lt': '<', 'gt': '>', 'quot': '"', 'apos': "'"}
_REFERENCE_RE = re.compile(r'&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6}));')
# A tag left in the text by a stage of the engine, e.g. "\<guio\>": the text itself never holds
# an escaped "<", since every "<" of the request reaches the engine as "&lt;".
_LEFTOVER_TAG_RE = re.compile(r'\\<[A-Za-z0-9_.:+-]+\\>')


def split_lines(text):
    """Cuts a request's text at its line markers.

    The line break that follows a marker belongs to the marker and is dropped. A text without
    markers is one line; a text that ends in a marker ends in an empty line.
    """
    pieces = text.split(LINE_MARKER)
    lines = [pieces[0]]
    for piece in pieces[1:]:
        if piece.startswith('\r\n'):
            piece = piece[2:]
        elif piece.startswith(('\n', '\r')):
            piece = piece[1:]
        lines.append(piece)
    return lines


def _escape(text, table):
    return ''.join(table.get(ch, ch) for ch in text)


def engine_html(lines):
    """The engine's input for these lines: escaped text joined by real <br> tags."""
    return LINE_MARKER.join(_escape(line, _ENGINE_ESCAPES) for line in lines)


def decode_references(text):
    """Decodes the named references amp, lt, gt, quot, apos and numeric references.

    Anything else that starts with "&" is kept as it stands.
    """
    def replace(match):
        name, decimal, hexadecimal = match.groups()
        if name:
            return _NAMED_REFERENCES[name]
        code = int(decimal) if decimal else int(hexadecimal, 16)
        if code == 0 or code > 0x10FFFF or 0xD800 <= code <= 0xDFFF:
            return match.group(0)
        return chr(code)

    return _REFERENCE_RE.sub(replace, text)


def engine_lines(html):
    """The plain text lines of the engine's HTML output."""
    return [decode_references(line) for line in html.split(LINE_MARKER)]


_SPACE_RUN_RE = re.compile(r' {2,}')


def match_spacing(source, translated):
    """The translated line with the engine's stray spaces removed.

    The engine leaves a space at the start of a line after a line tag and doubles the space
    between sentences. Where the source line has no such space, the translation gets none
    either; spacing the user typed is left alone.
    """
    if not source[:1].isspace():
        translated = translated.lstrip(' ')
    if '  ' not in source:
        translated = _SPACE_RUN_RE.sub(' ', translated)
    return translated


def strip_engine_marks(stream):
    """Removes the engine's marks from its output stream, before the stream is turned back
    into HTML.

    In the stream, "\\x" is an escaped character and "[...]" is formatting that the engine
    carried through (the request's tags and character references). Both are kept as they are;
    bare marks and leftover tags outside them are removed.
    """
    out = []
    depth = 0
    i = 0
    n = len(stream)
    while i < n:
        ch = stream[i]
        if ch == '\\':
            leftover = _LEFTOVER_TAG_RE.match(stream, i) if depth == 0 else None
            if leftover:
                i = leftover.end()
                continue
            out.append(stream[i:i + 2])
            i += 2
            continue
        if ch == '[':
            depth += 1
        elif ch == ']' and depth > 0:
            depth -= 1
        elif depth == 0 and ch in _ENGINE_MARKS:
            i += 1
            continue
        out.append(ch)
        i += 1
    return ''.join(out)


def reply_text(lines):
    """The translatedText of a reply: each line escaped, lines joined by "<br>"."""
    return LINE_MARKER.join(_escape(line, _REPLY_ESCAPES) for line in lines)


def success_body(translated):
    return _body({'translatedText': translated}, None, 200)


def error_body(status, reason):
    return _body(None, reason, status)


def _body(data, details, status):
    document = {'responseData': data, 'responseDetails': details, 'responseStatus': status}
    return json.dumps(document, ensure_ascii=False).encode('utf-8')
