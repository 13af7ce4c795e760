# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the service starts, stops and lets go of its engine processes."""

import json
import os
import signal
import tempfile
import time
import unittest

import lexorant_client
from servicerunner import RunningService, alive, wait_until


def translate(service, text='Good morning.', source='en', target='es'):
    address = lexorant_client.request_address(service.endpoint, text, source, target)
    return lexorant_client.get(address)


class Stopping(unittest.TestCase):
    def test_signal_ends_the_service_and_its_engines(self):
        # SIGKILL leaves no time to clean up: the engine's programs die with the service.
        for signum, status in [(signal.SIGTERM, 0), (signal.SIGINT, 0),
                               (signal.SIGKILL, -signal.SIGKILL)]:
            with self.subTest(signal=signal.Signals(signum).name):
                service = RunningService('--idle-seconds', '0')
                try:
                    self.assertEqual(translate(service)[0], 200)
                    engines = service.children()
                    self.assertGreater(len(engines), 3)
                finally:
                    self.assertEqual(service.stop(signum), status, service.log_text())
                self.assertTrue(wait_until(lambda: not any(alive(p) for p in engines), 5),
                                [p for p in engines if alive(p)])


class Engines(unittest.TestCase):
    def test_idle_engines_are_stopped_and_started_again(self):
        service = RunningService('--idle-seconds', '1')
        try:
            self.assertEqual(translate(service)[0], 200)
            self.assertTrue(service.children())
            start = time.monotonic()
            self.assertTrue(wait_until(lambda: not service.children(), 10), service.log_text())
            self.assertGreater(time.monotonic() - start, 0.5)
            status, body = translate(service)
            self.assertEqual(status, 200)
            self.assertIn('Buenos días', lexorant_client.read_reply(body))
        finally:
            self.assertEqual(service.stop(), 0)

    def test_failing_engines_give_503_and_leave_nothing_running(self):
        # Two made-up modes: one whose program hangs, one whose program exits at once.
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, 'modes'))
            with open(os.path.join(root, 'modes', 'eng-spa.mode'), 'w') as f:
                f.write('tail -f /dev/null')
            with open(os.path.join(root, 'modes', 'spa-eng.mode'), 'w') as f:
                f.write('false')
            pairs = os.path.join(root, 'pairs.txt')
            with open(pairs, 'w') as f:
                f.write('eng-spa\nspa-eng\n')
            service = RunningService('--modes-root', root, '--pairs-file', pairs,
                                     '--timeout', '1', '--startup-seconds', '1')
            try:
                table = [('en', 'es', 'did not answer within 2 seconds'),
                         ('es', 'en', 'failed'),
                         ('en', 'es', 'did not answer within 2 seconds')]
                for source, target, reason in table:
                    with self.subTest(pair=source + '|' + target):
                        status, body = translate(service, 'Hello', source, target)
                        self.assertEqual(status, 503)
                        document = json.loads(body)
                        self.assertIsNone(document['responseData'])
                        self.assertEqual(document['responseStatus'], 503)
                        self.assertIn(reason, document['responseDetails'])
                        self.assertTrue(wait_until(lambda: service.children() == [], 5),
                                        service.children())
            finally:
                self.assertEqual(service.stop(), 0)


if __name__ == '__main__':
    unittest.main()
