# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The translation service end to end: one real service for the whole file, asked the way
Lexorant asks."""

import concurrent.futures
import json
import re
import subprocess
import unittest

import lexorant_client
from servicerunner import SharedServiceTest


class TranslationService(SharedServiceTest):
    def ask(self, text, source, target):
        address = lexorant_client.request_address(self.service.endpoint, text, source, target)
        return lexorant_client.get(address)

    def translate(self, lines, source, target):
        """The lines Lexorant shows for lines sent as one chunk."""
        status, body = self.ask(lexorant_client.chunk_text(lines), source, target)
        self.assertEqual(status, 200, body)
        shown = lexorant_client.read_reply(body)
        self.assertTrue(shown.endswith('\r\n'), shown)
        return shown[:-2].split('\r\n')

    def test_hello_world_comes_back_in_spanish(self):
        status, body = self.ask('Hello world', 'en', 'es')
        self.assertEqual(status, 200)
        document = json.loads(body)
        self.assertEqual(document['responseStatus'], 200)
        self.assertIsNone(document['responseDetails'])
        self.assertRegex(document['responseData']['translatedText'], r'^Hola [Mm]undo$')

    def test_spacing_follows_the_source(self):
        shown = self.translate(['Good morning. I want a cup.', 'She said hello.'], 'en', 'es')
        self.assertEqual(len(shown), 2, shown)
        for line in shown:
            self.assertNotIn('  ', line)
            self.assertEqual(line, line.strip())

    def test_no_engine_marks_reach_the_user(self):
        # Unknown words, words the engine cannot generate or transfer: en->sr is the pair that
        # marks "Good morning" as not generated.
        for source, target, text in [('en', 'es', 'Xyzzyq plughs the frobnicator.'),
                                     ('en', 'sr', 'Good morning, xyzzyq.'),
                                     ('es', 'en', 'Hola qwertzuiop.')]:
            with self.subTest(pair=source + '|' + target):
                shown = self.translate([text], source, target)[0]
                self.assertTrue(shown.strip())
                self.assertNotRegex(shown, r'[*#@~]|\\<')

    def test_chained_pair_translates_through_its_steps(self):
        # English to Portuguese has no pair of its own: it goes through Spanish.
        text = 'The cat sleeps on the mat.'
        chained = self.translate([text], 'en', 'pt')[0]
        spanish = self.translate([text], 'en', 'es')[0]
        self.assertEqual(chained, self.translate([spanish], 'es', 'pt')[0])
        self.assertNotEqual(chained, spanish)
        self.assertIn('gato', chained)

    def test_language_codes_of_the_catalogue(self):
        table = [('no', 'sv', 'Jeg elsker deg.'), ('da', 'no', 'Jeg elsker dig.'),
                 ('id', 'ms', 'Selamat pagi.'), ('hr', 'en', 'Dobro jutro.'),
                 ('sr', 'en', 'Dobro jutro.'), ('en', 'hr', 'Good morning.')]
        for source, target, text in table:
            with self.subTest(pair=source + '|' + target):
                shown = self.translate([text], source, target)[0]
                self.assertTrue(shown.strip())

    def test_errors_in_the_classic_shape(self):
        endpoint = self.service.endpoint
        path = endpoint + '/ajax/services/language/translate'
        table = [
            ('unsupported pair', lexorant_client.request_address(endpoint, 'Hi', 'en', 'ja'),
             400, 'no installed pair or chain from en to ja'),
            ('unknown code', lexorant_client.request_address(endpoint, 'Hi', 'en', 'xx'),
             400, 'unknown language code "xx"'),
            ('empty code', lexorant_client.request_address(endpoint, 'Hi', '', 'es'),
             400, 'unknown language code ""'),
            ('empty text', lexorant_client.request_address(endpoint, '', 'en', 'es'),
             400, 'the text to translate is empty'),
            ('no pair', path + '?v=1.0&q=Hi', 400, 'the request names no language pair'),
            ('one code', path + '?v=1.0&q=Hi&langpair=en', 400, 'not two codes'),
            ('broken UTF-8', path + '?v=1.0&q=%FF%FE&langpair=en%7Ces', 400, 'not valid UTF-8'),
            ('unknown path', endpoint + '/no/such/path?q=Hi', 404, 'no such service'),
        ]
        for name, address, status, reason in table:
            with self.subTest(name):
                got_status, body = lexorant_client.get(address)
                self.assertEqual(got_status, status)
                document = json.loads(body)
                self.assertEqual(set(document),
                                 {'responseData', 'responseDetails', 'responseStatus'})
                self.assertIsNone(document['responseData'])
                self.assertEqual(document['responseStatus'], status)
                self.assertIn(reason, document['responseDetails'])
                # What Lexorant makes of it: a failure in the service's words.
                with self.assertRaises(lexorant_client.ServiceFailure) as failed:
                    lexorant_client.read_reply(body, got_status)
                self.assertEqual(str(failed.exception), document['responseDetails'])

    def test_requests_side_by_side(self):
        jobs = [('Good morning.', 'en', 'es'), ('Buenos días.', 'es', 'en'),
                ('Good morning.', 'en', 'gl'), ('The cat.', 'en', 'es')] * 3
        with concurrent.futures.ThreadPoolExecutor(len(jobs)) as pool:
            results = list(pool.map(lambda job: self.ask(*job), jobs))
        for (text, source, target), (status, body) in zip(jobs, results):
            with self.subTest(pair=source + '|' + target):
                self.assertEqual(status, 200, body)
                self.assertTrue(lexorant_client.read_reply(body).strip())

    def test_listens_on_loopback_only(self):
        self.translate(['Good morning.'], 'en', 'es')  # the engine's programs are running
        tree = {self.service.pid} | set(self.service.children())
        self.assertGreater(len(tree), 1)
        listing = subprocess.run(['ss', '-H', '-ltnup'], capture_output=True, text=True,
                                 check=True).stdout
        sockets = []
        for line in listing.splitlines():
            pids = {int(p) for p in re.findall(r'pid=(\d+)', line)}
            if pids & tree:
                sockets.append(line.split()[4])
        self.assertEqual(sockets, ['127.0.0.1:%d' % self.service.port], listing)


if __name__ == '__main__':
    unittest.main()
