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
_ENGINE_MARKS = '*#@~'

_NAMED_REFERENCES = {'amp': '&', 'lt': '<', 'gt': '>', 'quot': '"', 'apos': "'"}
_REFERENCE_RE = re.compile(r'&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6}));')
# A tag left in the text by a stage of the engine, e.g. "\<guio\>": the text itself never holds
# an escaped "<", since every "<" of the request reaches the engine as "&lt;".
_LEFTOVER_TAG = r'\\<[A-Za-z0-9_.:+-]+\\>'
# In the engine's stream (see below), an escaped character or a block of formatting.
_FORMATTING = r'\\.|\[(?:\\.|[^\\\]])*\]'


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


_MARKS_RE = re.compile('(%s)|(%s)|[%s]' % (_LEFTOVER_TAG, _FORMATTING, re.escape(_ENGINE_MARKS)),
                       re.S)


def strip_engine_marks(stream):
    """Removes the engine's marks from its output stream, before the stream is turned back
    into text.

    In the stream, "\\x" is an escaped character and "[...]" is formatting that the engine
    carried through (the request's line breaks, symbols and character references). Both are
    kept as they are; bare marks and leftover tags outside them are removed.
    """
    return _MARKS_RE.sub(lambda m: m.group(2) or '', stream)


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


# The engine's own stream format. Text characters that the engine reads as its own syntax are
# escaped with a backslash; "[...]" is formatting (a "superblank") that the engine carries
# through untouched and in place. A deformatter ends each paragraph and the whole text with
# ".[]", which marks a sentence end for the engine and is removed again by the reformatter.

_STREAM_ESCAPED = '[]\\^$/@<>{}'
_STREAM_ESCAPE_RE = re.compile('([%s])' % re.escape(_STREAM_ESCAPED))

# The longest run of text without a blank the engine gets in one piece. Longer runs (60,000
# digits, "a-" 5,000 times) cost the engine time that grows with the square of their length
# and lose text; they go in as pieces joined by an empty superblank, which adds no character.
LONG_TOKEN = 500


def _stream_text(run):
    if len(run) > LONG_TOKEN:
        return '[]'.join(_STREAM_ESCAPE_RE.sub(r'\\\1', run[i:i + LONG_TOKEN])
                         for i in range(0, len(run), LONG_TOKEN))
    return _STREAM_ESCAPE_RE.sub(r'\\\1', run)


# Plain text: the blanks are the whitespace, "~" (the engine's own mark of a word break) and
# the symbols the classic route sends as character references, so that the engine carries
# them through unchanged instead of reading or dropping them.
_TEXT_BLANK_RE = re.compile(r'[ \t\r\n~&<>"#%*+@]+')


# What a block of formatting escapes so that it ends where it should: an HTML tag may hold
# brackets and backslashes.
_BLANK_ESCAPE_RE = re.compile(r'([\[\]\\])')


def _deformat(text, blank_re, ends_paragraph):
    """The engine's input for text whose formatting blank_re finds: a blank for which
    ends_paragraph holds ends a paragraph (and a sentence), any other is kept in place."""
    text = text.replace('\0', '')
    out = []
    position = 0
    end = len(text)
    for match in blank_re.finditer(text):
        if match.start() > position:
            out.append(_stream_text(text[position:match.start()]))
        blank = match.group(0)
        block = '[' + _BLANK_ESCAPE_RE.sub(r'\\\1', blank) + ']'
        if ends_paragraph(blank):
            out.append('.[]' + block)
        elif match.end() == end:
            out.append('.[] ' if blank == ' ' else '.[]' + block)
        elif blank == ' ':
            out.append(' ')
        else:
            out.append(block)
        position = match.end()
    if position < end:
        out.append(_stream_text(text[position:]))
    if position < end or not text:
        out.append('.[]')
    return ''.join(out)


def deformat_text(text):
    """The engine's input for plain text.

    A line break inside a paragraph is a blank the engine keeps in place; a blank line ends a
    paragraph (and a sentence). The line breaks come back where they were, however the
    engine reorders the words around them.
    """
    return _deformat(text, _TEXT_BLANK_RE, lambda blank: '\n\n' in blank or '\r\n\r\n' in blank)


# The HTML of engine_html(): text, whitespace, character references, "~" and line tags.
_HTML_BLANK_RE = re.compile(r'(?:[ \t\r\n~]|&[#A-Za-z0-9]+;|<[^<>]*>)+')


def deformat_html(html):
    """The engine's input for the HTML of engine_html(), as Apertium's HTML deformatter writes
    it: references, tags and whitespace around them are formatting, a line tag ends a
    paragraph."""
    return _deformat(html, _HTML_BLANK_RE, lambda blank: '<br>' in blank)


_REFORMAT_RE = re.compile(r'\\(.)|\.\[\]|[\[\]\0]', re.S)


def reformat(stream):
    """The text of an engine output stream: escapes undone, formatting put back in place and
    the deformatter's sentence ends removed."""
    def replace(match):
        escaped = match.group(1)
        if escaped is None:
            return ''
        return escaped if escaped in _STREAM_ESCAPED else match.group(0)

    return _REFORMAT_RE.sub(replace, stream)


# A paragraph end the deformatters write: a sentence end and a blank holding a line break.
_PARAGRAPH_END_RE = re.compile(r'\.\[\]\[(?:\\.|[^\\\]])*?(?:\n|<br>)(?:\\.|[^\\\]])*\]', re.S)


def segments(stream, size=1500):
    """The stream cut after paragraph ends into pieces of about size characters or more, which
    the engine may translate one after the other without changing a word."""
    if len(stream) <= size:
        return [stream]
    pieces = []
    start = 0
    for match in _PARAGRAPH_END_RE.finditer(stream):
        if match.end() - start >= size and match.end() < len(stream):
            pieces.append(stream[start:match.end()])
            start = match.end()
    pieces.append(stream[start:])
    return pieces


_WORD_RE = re.compile(r'\w')
_FORMATTING_RE = re.compile(_FORMATTING, re.S)


def has_words(stream):
    """Whether a stream holds a letter or digit outside its formatting."""
    return bool(_WORD_RE.search(_FORMATTING_RE.sub('', stream)))


def line_breaks(stream):
    """The line breaks held in the formatting of a stream (all of them, for plain text)."""
    return stream.count('\n')
