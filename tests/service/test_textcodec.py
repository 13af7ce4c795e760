# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The service's text handling, without the engine."""

import json
import random
import subprocess
import unittest

import lexorant_client
import textcodec

# Lines as Lexorant sends them, with every character the round trip must keep. (A literal
# "&quot;" or "#39;" cannot come back: Lexorant's own clean-up turns them into quotes.)
AWKWARD_LINES = [
    'Tom & Jerry <b>bold</b> 5 > 3 < 4',
    '"double" \'single\' it\'s 100% 1+1 #7 @home a*b ~x \\ / [x] {y} ^z $w',
    '',
    '&amp; &lt; &#35; &',
    '   indented\ttab',
    'ünïcödé ✓ 😀 <br',
]


class SplitLines(unittest.TestCase):
    def test_table(self):
        table = [
            ('no marker', 'Hello world', ['Hello world']),
            ('client chunk', 'a<br>\r\nb<br>\r\n', ['a', 'b', '']),
            ('blank lines', 'a<br>\r\n<br>\r\n<br>\r\nb<br>\r\n', ['a', '', '', 'b', '']),
            ('bare LF after marker', 'a<br>\nb', ['a', 'b']),
            ('only one break belongs to the marker', 'a<br>\r\n\r\nb', ['a', '\r\nb']),
            ('marker without break', 'a<br>b', ['a', 'b']),
            ('empty', '', ['']),
        ]
        for name, text, lines in table:
            with self.subTest(name):
                self.assertEqual(textcodec.split_lines(text), lines)


class EngineText(unittest.TestCase):
    def test_symbols_go_in_as_references_and_lines_as_tags(self):
        html = textcodec.engine_html(['a & b <c> "d" 5% 1+1 #2 @e f*g', "it's"])
        self.assertEqual(html, 'a &amp; b &lt;c&gt; &quot;d&quot; 5&#37; 1&#43;1 &#35;2 '
                               '&#64;e f&#42;g<br>it\'s')

    def test_engine_lines_undo_the_references(self):
        lines = ['a & b <c> "d" 5% 1+1 #2 @e f*g', '&amp; already', '', 'x']
        self.assertEqual(textcodec.engine_lines(textcodec.engine_html(lines)), lines)

    def test_decode_references(self):
        table = [
            ('named', '&amp;&lt;&gt;&quot;&apos;', '&<>"\''),
            ('numeric', '&#35;&#x41;&#X42;', '#AB'),
            ('one pass', '&amp;lt;', '&lt;'),
            ('unknown kept', '&nbsp; & &#; &#xZZ;', '&nbsp; & &#; &#xZZ;'),
            ('invalid code points kept', '&#0;&#55296;&#1114112;', '&#0;&#55296;&#1114112;'),
        ]
        for name, text, expected in table:
            with self.subTest(name):
                self.assertEqual(textcodec.decode_references(text), expected)

    def test_strip_engine_marks(self):
        table = [
            ('unknown word', '*xyzzy el gato', 'xyzzy el gato'),
            ('not generated', '#Dobro #jutro', 'Dobro jutro'),
            ('no bilingual entry', '@the macka', 'the macka'),
            ('post-generation leftover', "ići'~sa", "ići'sa"),
            ('escaped characters kept', r'\*a \#b \@c \\', r'\*a \#b \@c \\'),
            ('escaped backslash then mark', '\\\\*b', '\\\\b'),
            ('formatting kept', '[ &#35;]tag [<b *x>] [[t:b:1]]*y', '[ &#35;]tag [<b *x>] [[t:b:1]]y'),
            ('leftover tags', r'\<guio\>me a\<sent\>', 'me a'),
            ('tag in formatting kept', r'[\<b\>]', r'[\<b\>]'),
            ('plain text', 'Hola mundo.[][<br>]', 'Hola mundo.[][<br>]'),
        ]
        for name, stream, expected in table:
            with self.subTest(name):
                self.assertEqual(textcodec.strip_engine_marks(stream), expected)


class Spacing(unittest.TestCase):
    def test_match_spacing(self):
        table = [
            ('doubled between sentences', 'Good morning. I want', 'Buenos días.  Quiero',
             'Buenos días. Quiero'),
            ('space after a line tag', 'She said', ' Dijo', 'Dijo'),
            ('both', 'a. b', '  A.   B', 'A. B'),
            ('typed indentation kept', '   indented', '   sangrado', '   sangrado'),
            ('typed double space kept', 'a.  b', 'A.  B', 'A.  B'),
            ('tab left alone', 'a\tb', 'A\tB', 'A\tB'),
            ('empty', '', '', ''),
        ]
        for name, source, translated, expected in table:
            with self.subTest(name):
                self.assertEqual(textcodec.match_spacing(source, translated), expected)


class Reply(unittest.TestCase):
    def test_reply_text_escapes_for_the_client(self):
        self.assertEqual(textcodec.reply_text(['a & <b> "q" it\'s', '', 'c']),
                         'a &amp; &lt;b&gt; "q" it&#39;s<br><br>c')

    def test_client_reads_back_every_character(self):
        # The client decodes entities in the whole body before it reads the JSON, then turns
        # "<br>" into CR LF.
        body = textcodec.success_body(textcodec.reply_text(AWKWARD_LINES))
        self.assertEqual(lexorant_client.read_reply(body), '\r\n'.join(AWKWARD_LINES))

    def test_body_is_json_before_decoding_too(self):
        body = textcodec.success_body(textcodec.reply_text(AWKWARD_LINES))
        document = json.loads(body)
        self.assertIsNone(document['responseDetails'])
        self.assertEqual(document['responseStatus'], 200)
        self.assertNotIn('&quot;', body.decode('utf-8'))

    def test_error_shape(self):
        document = json.loads(textcodec.error_body(400, 'no installed pair or chain from en to ja'))
        self.assertEqual(document, {'responseData': None,
                                    'responseDetails': 'no installed pair or chain from en to ja',
                                    'responseStatus': 400})


def apertium(program, text):
    """What one of Apertium's own format programs makes of a text."""
    return subprocess.run([program], input=text.encode('utf-8'), stdout=subprocess.PIPE,
                          check=True).stdout.decode('utf-8')


def random_texts(pieces, count, seed):
    generator = random.Random(seed)
    return [''.join(generator.choice(pieces) for _ in range(generator.randint(0, 14)))
            for _ in range(count)]


# Words, punctuation, every kind of blank, the engine's syntax characters and the symbols.
PIECES = ['a', 'Hello', 'world', '.', '?', '!', ',', ':', ' ', ' ', '  ', '\t', '\n', '\r\n',
          '\n\n', '[x]', '{y}', '^', '$', '/', '\\', 'é', '✓', '😀', '|', '-', "'"]
SYMBOLS = ['~', '&', '<', '>', '"', '#', '%', '*', '+', '@']


class StreamFormat(unittest.TestCase):
    """The service's own format handling writes what Apertium's format programs write, so the
    engine translates as it does behind them."""

    def test_html_deformatter_writes_what_apertiums_writes(self):
        for i, text in enumerate(random_texts(PIECES + SYMBOLS, 150, 1)):
            lines = text.split('\n')
            html = textcodec.engine_html(lines)
            with self.subTest(i=i, html=html):
                self.assertEqual(textcodec.deformat_html(html), apertium('apertium-deshtml', html))

    def test_text_deformatter_writes_what_apertiums_writes(self):
        # The symbols are left out: the service sends them as formatting, on purpose.
        for i, text in enumerate(random_texts(PIECES, 150, 2)):
            with self.subTest(i=i, text=text):
                self.assertEqual(textcodec.deformat_text(text), apertium('apertium-destxt', text))

    def test_reformatter_undoes_what_apertiums_undoes(self):
        for i, text in enumerate(random_texts(PIECES + SYMBOLS, 100, 3)):
            stream = apertium('apertium-destxt', text)
            with self.subTest(i=i, stream=stream):
                self.assertEqual(textcodec.reformat(stream), apertium('apertium-retxt', stream))
                self.assertEqual(textcodec.reformat(stream), text.replace('\0', ''))

    def test_plain_text_round_trip(self):
        table = ['Use the <br> tag here', 'Bug #39; is fixed', 'Write &quot; in HTML',
                 'HTTP/2', 'a\nb\n\nc\n', '', '\n', '  lead  ', '100% 1+1 @me a*b ~x "q"',
                 '\\[x] {y} ^z $w /']
        for text in table:
            with self.subTest(text=text):
                stream = textcodec.deformat_text(text)
                self.assertEqual(textcodec.reformat(stream), text)
                self.assertEqual(textcodec.line_breaks(stream), text.count('\n'))
                # What the engine would read as its own marks is formatting.
                self.assertEqual(textcodec.strip_engine_marks(stream), stream)

    def test_html_round_trip(self):
        # Tags whose attributes hold the stream's own syntax stay whole blocks of formatting.
        table = ['<a title="x]*y">The cat</a>', '<a href="C:\\dir\\">a</a> b',
                 '<span data-x="[1] @2 #3">a</span>\n<p>b</p>', '<p>a &amp; b</p><br>c']
        for html in table:
            with self.subTest(html=html):
                stream = textcodec.deformat_html(html)
                self.assertEqual(textcodec.reformat(stream), html)
                self.assertEqual(textcodec.strip_engine_marks(stream), stream)
                self.assertEqual(textcodec.line_breaks(stream), html.count('\n'))

    def test_long_runs_reach_the_engine_in_pieces(self):
        table = [('digits', '1' * 60000), ('hyphens', 'a-' * 5000), ('brackets', '(1.)' * 5000),
                 ('escaped', '[/]' * 1000)]
        for name, text in table:
            with self.subTest(name):
                stream = textcodec.deformat_text(text)
                runs = [r for r in stream.replace('[]', ' ').split() if r]
                # Each piece escaped at most once per character, and the text's final full stop.
                self.assertLessEqual(max(len(r) for r in runs), 2 * textcodec.LONG_TOKEN + 1)
                self.assertEqual(textcodec.reformat(stream), text)

    def test_segments_end_at_paragraphs(self):
        paragraph = 'The cat sleeps on the mat. ' * 20
        text = '\n\n'.join([paragraph] * 10)
        stream = textcodec.deformat_text(text)
        pieces = textcodec.segments(stream, size=1500)
        self.assertGreater(len(pieces), 3)
        self.assertEqual(''.join(pieces), stream)
        for piece in pieces[:-1]:
            self.assertRegex(piece, r'\.\[\]\[ ?\n\n\]$')
        self.assertEqual(textcodec.segments('short.[]'), ['short.[]'])
        # A paragraph end whose block holds escaped brackets is cut after the whole block,
        # never inside it: a piece starting inside would show the mark in it as the engine's.
        html = ('<p>' + paragraph + '<br><a title="[1]*">x</a></p>') * 10
        stream = textcodec.deformat_html(html)
        pieces = textcodec.segments(stream, size=1500)
        self.assertGreater(len(pieces), 3)
        self.assertEqual(''.join(pieces), stream)
        for piece in pieces:
            self.assertEqual(textcodec.strip_engine_marks(piece), piece)


class ClientRules(unittest.TestCase):
    def test_a_reply_without_translation_fails(self):
        table = [
            ('translation', b'{"responseData": {"translatedText": "Hola"}}', 200, 'Hola'),
            ('number', b'{"responseData": {"translatedText": 5}}', 200, '5'),
            ('details', b'{"responseData": null, "responseDetails": " no pair ", '
                        b'"responseStatus": 400}', 400, ServiceFailureText('no pair')),
            ('status only', b'{"responseData": null, "responseStatus": 500}', 500,
             ServiceFailureText('HTTP 500')),
            ('empty translation', b'{"responseData": {"translatedText": ""}, '
                                  b'"responseDetails": "engine lost it"}', 200,
             ServiceFailureText('engine lost it')),
        ]
        for name, body, status, expected in table:
            with self.subTest(name):
                if isinstance(expected, ServiceFailureText):
                    with self.assertRaises(lexorant_client.ServiceFailure) as failed:
                        lexorant_client.read_reply(body, status)
                    self.assertIn(expected, str(failed.exception))
                else:
                    self.assertEqual(lexorant_client.read_reply(body, status), expected)


class ServiceFailureText(str):
    """An expected failure message, in a table of expected results."""


if __name__ == '__main__':
    unittest.main()
