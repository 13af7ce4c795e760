# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plain text (format=text), the capabilities and the warm-up, and requests side by side: one
real service for the whole file."""

import concurrent.futures
import difflib
import json
import os
import re
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

import lexorant_client
from servicerunner import RunningService, SharedServiceTest

LICENCE = '/usr/share/common-licenses/GPL-3'
PARAGRAPH = ('The licenses for most software and other practical works are designed to take '
             'away your freedom to share and change the works. By contrast, our General Public '
             'License is intended to guarantee your freedom to share and change all versions '
             'of a program, to make sure it remains free software for all its users.')


def wrapped(text, width):
    """The text hard-wrapped at width columns, as e-mail and licence texts are."""
    lines, line = [], ''
    for word in text.split(' '):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = line + ' ' + word if line else word
    return '\n'.join(lines + [line])


def unmarked_words(text):
    return re.sub(r'(?<!\S)[*#@]', '', text).split()


class PlainText(SharedServiceTest):
    def text(self, text, source='en', target='es'):
        return lexorant_client.translate_text(self.service.endpoint, text, source, target)

    def test_what_the_user_typed_comes_back_as_typed(self):
        # Only the words are the engine's; every line break where it was, nothing added.
        table = [
            ('a tag as text', 'Use the <br> tag here', ['<br>']),
            ('an entity-like text', 'Bug #39; is fixed', ['#39;']),
            ('an entity', 'Write &quot; in HTML', ['&quot;']),
            ('http at the start', 'HTTP/2 is fast', ['HTTP/2']),
            ('symbols', 'Tom & Jerry: 5 > 3 < 4, 100% "sure" 1+1 #2 @home a*b ~x',
             ['&', '5 > 3 < 4', '100%', '"', '1+1', '#2', '@', '*b', '~x']),
            ('lines and a blank line', 'Good morning.\nThe cat.\n\nThe dog.', []),
            ('trailing line break', 'Good morning.\n', []),
            ('empty lines only', '\n\n\n', []),
            ('indentation', '    The cat sleeps.\n\tThe dog barks.', ['    ', '\t']),
        ]
        for name, text, kept in table:
            with self.subTest(name):
                translated = self.text(text)
                self.assertEqual(translated.count('\n'), text.count('\n'), translated)
                self.assertEqual(translated.endswith('\n'), text.endswith('\n'))
                self.assertNotIn('<br>\n', translated)
                for piece in kept:
                    self.assertIn(piece, translated)

    def test_a_paragraph_translates_alike_however_it_is_wrapped(self):
        # As one line and hard-wrapped at two widths: the same words in the same order, the
        # line breaks between the same words, no capital where a line starts mid-sentence.
        one_line = self.text(PARAGRAPH)
        self.assertNotIn('\n', one_line)
        for width in (40, 72):
            with self.subTest(width=width):
                source = wrapped(PARAGRAPH, width)
                translated = self.text(source)
                self.assertEqual(translated.count('\n'), source.count('\n'))
                self.assertEqual(translated.replace('\n', ' ').split(), one_line.split())
                for line in translated.split('\n')[1:]:
                    if not re.match(r'(GNU|General|P[uú]blica?|License|Licencia)\b', line):
                        self.assertFalse(line[:1].isupper(), line)

    def test_hard_wrapped_prose_translates_like_the_engine_itself(self):
        with open(LICENCE, 'rb') as f:
            source = f.read(20000).decode('utf-8', 'ignore')
        engine = subprocess.run(['apertium', '-f', 'txt', 'eng-spa'], input=source.encode(),
                                stdout=subprocess.PIPE, check=True).stdout.decode('utf-8')
        translated = self.text(source)
        self.assertEqual(translated.count('\n'), source.count('\n'))
        theirs, ours = unmarked_words(engine), unmarked_words(translated)
        matcher = difflib.SequenceMatcher(None, theirs, ours, autojunk=False)
        same = sum(block.size for block in matcher.get_matching_blocks())
        self.assertGreaterEqual(same / len(theirs), 0.98)

    def test_chain_and_other_pairs(self):
        table = [('en', 'fr', 'The cat sleeps.\nThe dog barks.', 'chat'),
                 ('es', 'en', 'El gato duerme.\n\nEl perro.', 'cat'),
                 ('en', 'pt', 'The cat\nsleeps on the mat.', 'gato')]
        for source, target, text, word in table:
            with self.subTest(pair=source + '|' + target):
                translated = self.text(text, source, target)
                self.assertEqual(translated.count('\n'), text.count('\n'))
                self.assertIn(word, translated)

    def test_text_over_get_and_classic_over_post(self):
        address, body = lexorant_client.text_request(self.service.endpoint, 'a <b> c', 'en', 'es')
        status, reply = lexorant_client.get(address + '?' + body.decode('ascii'))
        self.assertEqual(status, 200)
        self.assertIn('<b>', lexorant_client.read_text_reply(reply))
        # Without format, a POST is the classic route: the lines come back marked.
        classic = 'v=1.0&q=%s&langpair=en%%7Ces' % urllib.parse.quote_plus(
            lexorant_client.chunk_text(['The cat.', 'The dog.']))
        status, reply = lexorant_client.get(address, body=classic.encode('ascii'))
        self.assertEqual(status, 200)
        self.assertEqual(lexorant_client.read_reply(reply).count('\r\n'), 2)
        self.assertIn('<br>', json.loads(reply)['responseData']['translatedText'])

    def test_limits_and_formats(self):
        table = [('at the limit', 'a ' * 10000, 200, None),
                 ('empty', '', 200, None),
                 ('over the limit', 'a ' * 10000 + 'b', 413, 'longer than 20000 characters'),
                 ('unknown format', 'Hello', 400, 'unknown format')]
        for name, text, status, reason in table:
            with self.subTest(name):
                address, body = lexorant_client.text_request(self.service.endpoint, text,
                                                             'en', 'es')
                if name == 'unknown format':
                    body = body.replace(b'format=text', b'format=rtf')
                got, reply = lexorant_client.get(address, body=body)
                self.assertEqual(got, status)
                document = json.loads(reply)
                self.assertEqual(document['responseStatus'], status)
                if reason:
                    self.assertIsNone(document['responseData'])
                    self.assertIn(reason, document['responseDetails'])

    def test_capabilities(self):
        address = self.service.endpoint + '/capabilities'
        with urllib.request.urlopen(address) as reply:
            self.assertEqual(reply.headers['Content-Type'], 'application/json; charset=utf-8')
            self.assertEqual(json.loads(reply.read()), {
                'service': 'lexorant', 'version': 1, 'maxChars': 20000,
                'formats': ['text', 'html']})

    def test_several_requests_at_once_in_one_pipeline_and_no_process_per_request(self):
        self.text('Good morning.')
        before = set(self.service.children())
        seen = set(before)
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                seen.update(self.service.children())
                time.sleep(0.005)

        watcher = threading.Thread(target=watch)
        watcher.start()
        texts = ['Line %d: the cat sleeps on the mat.\nThe dog %d barks.' % (i, i)
                 for i in range(24)]
        try:
            with concurrent.futures.ThreadPoolExecutor(12) as pool:
                results = list(pool.map(self.text, texts))
        finally:
            stop.set()
            watcher.join()
        for i, translated in enumerate(results):
            self.assertRegex(translated, r'^Línea %d\b.*\n.*\b%d\b' % (i, i))
        self.assertEqual(set(self.service.children()), before)
        self.assertEqual(seen, before)


class LibreTranslate(SharedServiceTest):
    """The LibreTranslate routes on the same port."""

    def post(self, fields, as_json=True, host=None):
        if as_json:
            body = json.dumps(fields).encode('utf-8')
            kind = 'application/json'
        else:
            body = urllib.parse.urlencode(fields).encode('ascii')
            kind = 'application/x-www-form-urlencoded'
        headers = {'Content-Type': kind}
        if host:
            headers['Host'] = host
        request = urllib.request.Request(self.service.endpoint + '/translate', data=body,
                                         headers=headers)
        try:
            with urllib.request.urlopen(request) as reply:
                return reply.status, json.loads(reply.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read())

    def test_translate(self):
        table = [
            ('JSON, plain text', True, {'q': 'The cat.\nThe dog.', 'source': 'en',
                                        'target': 'es', 'format': 'text', 'api_key': 'x'},
             lambda t: t.count('\n') == 1 and 'gato' in t),
            ('form, default format', False, {'q': 'Use the <br> tag', 'source': 'en',
                                            'target': 'es'}, lambda t: '<br>' in t),
            ('HTML keeps its tags and references', True,
             {'q': '<p>The <b>black</b> cat &amp; the dog.</p>\n<p>Hello.</p>', 'source': 'en',
              'target': 'es', 'format': 'html'},
             lambda t: t.startswith('<p>') and '&amp;' in t and t.count('<b>') == 1
             and t.count('\n') == 1 and 'gato' in t),
            ('HTML with brackets and backslashes in a tag', True,
             {'q': '<a title="[1] C:\\x\\">The black cat</a> sleeps.', 'source': 'en',
              'target': 'es', 'format': 'html'},
             lambda t: t.startswith('<a title="[1] C:\\x\\">') and t.count('</a>') == 1
             and 'gato' in t),
            ('chain', True, {'q': 'The cat sleeps.', 'source': 'en', 'target': 'fr'},
             lambda t: 'chat' in t),
        ]
        for name, as_json, fields, right in table:
            with self.subTest(name):
                status, document = self.post(fields, as_json)
                self.assertEqual(status, 200, document)
                self.assertEqual(set(document), {'translatedText'})
                self.assertTrue(right(document['translatedText']), document)

    def test_errors(self):
        port = self.service.port
        table = [
            ('unsupported pair', {'q': 'Hi', 'source': 'en', 'target': 'ja'}, None, 400,
             'no installed pair'),
            ('no text', {'source': 'en', 'target': 'es'}, None, 400, 'q'),
            ('no languages', {'q': 'Hi'}, None, 400, 'source and target'),
            ('too long', {'q': 'a ' * 10001, 'source': 'en', 'target': 'es'}, None, 400,
             'longer than'),
            ('unknown format', {'q': 'Hi', 'source': 'en', 'target': 'es', 'format': 'rtf'},
             None, 400, 'unknown format'),
            ('another host', {'q': 'Hi', 'source': 'en', 'target': 'es'},
             'evil.example:%d' % port, 403, 'answers only'),
        ]
        for name, fields, host, status, reason in table:
            with self.subTest(name):
                got, document = self.post(fields, host=host)
                self.assertEqual(got, status, document)
                self.assertEqual(list(document), ['error'])
                self.assertIn(reason, document['error'])

    def test_languages(self):
        with urllib.request.urlopen(self.service.endpoint + '/languages') as reply:
            listing = json.loads(reply.read())
        by_code = {entry['code']: entry for entry in listing}
        self.assertEqual(by_code['en']['name'], 'English')
        self.assertIn('es', by_code['en']['targets'])
        self.assertIn('fr', by_code['en']['targets'])  # through a chain
        self.assertNotIn('ja', by_code)
        for entry in listing:
            self.assertEqual(set(entry), {'code', 'name', 'targets'})


class WarmUp(unittest.TestCase):
    def test_warm_starts_every_pipeline_of_the_chain(self):
        service = RunningService('--idle-seconds', '0')
        try:
            warm = service.endpoint + '/warm?langpair='
            status, body = lexorant_client.get(warm + 'en%7Cfr')
            self.assertEqual((status, json.loads(body)),
                             (202, {'responseStatus': 202, 'responseDetails': 'starting'}))
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                status, body = lexorant_client.get(warm + 'en%7Cfr')
                if status == 200:
                    break
                time.sleep(0.1)
            self.assertEqual(json.loads(body),
                             {'responseStatus': 200, 'responseDetails': 'ready'})
            self.assertIn('started the eng-spa pipeline', service.log_text())
            self.assertIn('started the spa-fra pipeline', service.log_text())
            status, body = lexorant_client.get(warm + 'en%7Cja')
            self.assertEqual(status, 400)
            self.assertIn('no installed pair', json.loads(body)['responseDetails'])
        finally:
            self.assertEqual(service.stop(), 0)

    def test_warm_sends_a_paragraph_through_every_pipeline_of_the_chain(self):
        # Modes that copy their text and keep a log of what passed their last stage.
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'modes'))
            names = ['eng-spa', 'spa-fra']
            for name in names:
                with open(os.path.join(root, 'modes', name + '.mode'), 'w') as f:
                    f.write('sed -u s/^// | sed -u -e "w %s"' % os.path.join(root, name + '.log'))
            pairs = os.path.join(root, 'pairs.txt')
            with open(pairs, 'w') as f:
                f.write('\n'.join(names) + '\n')
            service = RunningService('--idle-seconds', '0', '--modes-root', root,
                                     '--pairs-file', pairs)
            try:
                status, _ = lexorant_client.get(service.endpoint + '/warm?langpair=en%7Cfr')
                self.assertEqual(status, 202)

                def logs():
                    texts = []
                    for name in names:
                        try:
                            with open(os.path.join(root, name + '.log'), 'rb') as f:
                                texts.append(f.read().decode('utf-8', 'replace'))
                        except FileNotFoundError:
                            texts.append('')
                    return texts

                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and not all(
                        'nobody knew' in text for text in logs()):
                    time.sleep(0.1)
                for name, text in zip(names, logs()):
                    with self.subTest(name):
                        # Real sentences with their line break, not a single word.
                        self.assertIn('users', text)
                        self.assertIn('nobody knew', text)
            finally:
                self.assertEqual(service.stop(), 0)


if __name__ == '__main__':
    unittest.main()
