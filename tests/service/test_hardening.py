# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a hostile web page, a broken engine or a careless user can do to the service, and what
the service does about it."""

import concurrent.futures
import json
import os
import re
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import lexorant_client
import rawhttp
from servicerunner import PYTHON, SERVER, RunningService, SharedServiceTest, wait_until

SECRET = 'Zqxjkvwp'  # a word of the user's text that must never reach the log


def fake_modes(root, names):
    """A pairs file and modes that copy their text through two programs of their own (each
    flushing at NUL): a pipeline whose stages a test can stop and kill."""
    os.makedirs(os.path.join(root, 'modes'), exist_ok=True)
    for name in names:
        with open(os.path.join(root, 'modes', name + '.mode'), 'w') as f:
            f.write('sed -u s/^// | sed -u s/^//')
    pairs = os.path.join(root, 'pairs.txt')
    with open(pairs, 'w') as f:
        f.write('\n'.join(names) + '\n')
    return ['--modes-root', root, '--pairs-file', pairs]


def ask(service, text, source='en', target='es'):
    """(status, body) of a plain-text request."""
    address, body = lexorant_client.text_request(service.endpoint, text, source, target)
    return lexorant_client.get(address, body=body)


class Limits(SharedServiceTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.port = cls.service.port

    def test_oversize_requests_are_answered_in_the_classic_shape(self):
        port = self.port
        query = rawhttp.TRANSLATE + '?v=1.0&langpair=en%7Ces&q='
        table = [
            ('60,000 digits', rawhttp.request(port, 'GET', query + '1' * 60000),
             413, 'longer than 20000 characters'),
            ('address over the header limit', rawhttp.request(port, 'GET', query + '1' * 200000),
             413, 'address is too long'),
            ('headers over the limit', rawhttp.request(port, 'GET', '/capabilities',
                                                       {'X-Padding': 'a' * 70000}),
             431, 'headers are too large'),
            ('body over 1 MiB', rawhttp.request(port, 'POST', rawhttp.TRANSLATE, {
                'Content-Type': 'application/x-www-form-urlencoded',
                'Content-Length': str(2 * 1024 * 1024)}, b'q=' + b'a' * 1000),
             413, 'body is larger'),
            ('chunked body over 1 MiB', rawhttp.request(port, 'POST', rawhttp.TRANSLATE, {
                'Content-Type': 'application/x-www-form-urlencoded',
                'Transfer-Encoding': 'chunked'},
                b''.join(b'10000\r\n' + b'a' * 0x10000 + b'\r\n' for _ in range(20))),
             413, 'body is larger'),
            ('body on GET', rawhttp.request(port, 'GET', query + 'Hi', {
                'Content-Length': str(94 * 1024 * 1024)}, b'x' * 1000),
             400, 'GET request carries no body'),
        ]
        for name, data, status, reason in table:
            with self.subTest(name):
                reply = rawhttp.exchange(port, data)
                self.assertEqual(reply.status, status, reply)
                self.assertEqual(reply.document(), {'responseData': None,
                                                    'responseDetails': reply.document()[
                                                        'responseDetails'],
                                                    'responseStatus': status})
                self.assertIn(reason, reply.document()['responseDetails'])
                self.assertTrue(rawhttp.healthy(port, timeout=5))

    def test_long_runs_without_blanks_lose_no_text(self):
        # A run too long for the engine reaches it in pieces: all of it comes back, quickly.
        table = [('digits', '1' * 20000, lambda t: t == '1' * 20000),
                 ('hyphens', 'a-' * 5000, lambda t: t.count('-') == 5000 and len(t) >= 10000),
                 ('brackets', '(1.)' * 5000,
                  lambda t: t.count('(') == t.count(')') == t.count('1') == 5000)]
        for name, text, complete in table:
            for text_format in ('text', 'html'):
                with self.subTest(name, format=text_format):
                    address, body = lexorant_client.text_request(self.service.endpoint, text,
                                                                 'en', 'es')
                    if text_format == 'html':
                        body = body.replace(b'&format=text', b'')
                    started = time.monotonic()
                    status, reply = lexorant_client.get(address, body=body)
                    self.assertEqual(status, 200, reply[:300])
                    self.assertLess(time.monotonic() - started, 15)
                    translated = json.loads(reply)['responseData']['translatedText']
                    self.assertTrue(complete(translated), translated[:200])

    def test_only_requests_for_this_machine_are_served(self):
        port = self.port
        table = [('127.0.0.1:%d' % port, 200), ('localhost:%d' % port, 200),
                 ('LOCALHOST:%d' % port, 200), ('[::1]:%d' % port, 200),
                 ('evil.example:%d' % port, 403), ('127.0.0.1', 403),
                 ('127.0.0.1:%d' % (port + 1), 403), ('localhost.evil.example:%d' % port, 403),
                 (False, 403)]
        for host, status in table:
            with self.subTest(host=host):
                for target in ('/capabilities', rawhttp.TRANSLATE + '?v=1.0&q=Hi&langpair=en%7Ces',
                               '/warm?langpair=en%7Ces'):
                    reply = rawhttp.exchange(port, rawhttp.request(
                        port, 'GET', target, {'Origin': 'http://evil.example'}, host=host))
                    self.assertEqual(reply.status, status, reply)
                    self.assertFalse([h for h in reply.headers if h.startswith('access-control')])

    def test_the_log_holds_no_text_and_one_line_per_entry(self):
        port = self.port
        requests = [
            rawhttp.TRANSLATE + '?v=1.0&q=%s+%%FF%%FE&langpair=en%%7Ces' % SECRET,
            rawhttp.TRANSLATE + '?v=1.0&q=%s&langpair=en%%0A[E+forged+line%%7Ces' % SECRET,
            rawhttp.TRANSLATE + '?v=1.0&q=%s&langpair=en%%7Ces&format=%%0Aforged' % SECRET,
            '/no%%0Asuch?q=%s' % SECRET,
        ]
        for target in requests:
            reply = rawhttp.exchange(port, rawhttp.request(port, 'GET', target))
            self.assertIn(reply.status, (400, 404))
            self.assertNotIn(SECRET.encode(), reply.body)
        reply = rawhttp.exchange(port, rawhttp.request(
            port, 'POST', rawhttp.TRANSLATE, {'Content-Type': 'text/plain'},
            ('q=%s\n[E forged' % SECRET).encode()))
        self.assertEqual(reply.status, 400)
        log = self.service.log_text()
        self.assertNotIn(SECRET, log)
        for line in log.splitlines()[1:]:
            self.assertRegex(line, r'^(\[[IWE] \d{6} |    )', line)
        self.assertNotIn('\n[E forged', log)


class Connections(unittest.TestCase):
    def test_idle_and_half_open_connections_are_closed(self):
        service = RunningService('--idle-seconds', '0', '--connection-seconds', '1')
        try:
            port = service.port
            partial = [b'', b'GET /capabilities HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n' % port,
                       b'POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: 100\r\n\r\nab'
                       % port]
            sockets = []
            for data in partial * 3:
                sock = socket.create_connection(('127.0.0.1', port))
                sock.sendall(data)
                sock.settimeout(5)
                sockets.append(sock)
            started = time.monotonic()
            for sock in sockets:
                try:
                    while sock.recv(65536):
                        pass
                except ConnectionResetError:
                    pass
                sock.close()
            self.assertLess(time.monotonic() - started, 4)
            self.assertTrue(rawhttp.healthy(port, timeout=5))
        finally:
            self.assertEqual(service.stop(), 0)

    def test_idle_connections_make_room_for_new_ones(self):
        service = RunningService('--idle-seconds', '0', '--max-connections', '20')
        try:
            port = service.port
            idle = [socket.create_connection(('127.0.0.1', port)) for _ in range(60)]
            try:
                time.sleep(0.3)  # a connection just made may still be sending its request
                self.assertTrue(rawhttp.healthy(port, timeout=30))
                # The oldest one made room; those over the limit, all made at once, were
                # answered 503.
                idle[0].settimeout(5)
                self.assertEqual(idle[0].recv(100), b'')
                for sock in idle[20:]:
                    sock.settimeout(5)
                    self.assertTrue(sock.recv(100).startswith(b'HTTP/1.1 503'))
            finally:
                for sock in idle:
                    sock.close()
        finally:
            self.assertEqual(service.stop(), 0)

    def test_busy_connections_or_no_descriptors_left_give_503_without_a_log_storm(self):
        # Requests that hang in a stopped engine keep their connections busy.
        table = [('too many connections', '30', None, 'too many connections'),
                 ('out of descriptors', '500', 64, 'out of file descriptors')]
        for name, connections, descriptors, logged in table:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                service = RunningService('--idle-seconds', '0', '--max-connections', connections,
                                         '--timeout', '30', *fake_modes(root, ['eng-spa']),
                                         descriptors=descriptors)
                try:
                    port = service.port
                    self.assertTrue(rawhttp.healthy(port, timeout=30))
                    stage = min(service.children())
                    os.kill(stage, signal.SIGSTOP)
                    address, body = lexorant_client.text_request(service.endpoint, 'hang',
                                                                 'en', 'es')
                    data = rawhttp.request(port, 'POST', rawhttp.TRANSLATE, {
                        'Content-Type': 'application/x-www-form-urlencoded'}, body)
                    sockets = []
                    for _ in range(80):
                        sock = socket.create_connection(('127.0.0.1', port), timeout=10)
                        sock.sendall(data)
                        sockets.append(sock)
                        time.sleep(0.005)
                    time.sleep(0.5)
                    os.kill(stage, signal.SIGCONT)
                    answers = []
                    for sock in sockets:
                        received = b''
                        try:
                            while True:
                                chunk = sock.recv(65536)
                                if not chunk:
                                    break
                                received += chunk
                        except (ConnectionResetError, socket.timeout):
                            pass
                        answers.append(rawhttp.Reply(received))
                        sock.close()
                    statuses = [a.status for a in answers]
                    self.assertGreater(statuses.count(503), 10, statuses)
                    self.assertGreater(statuses.count(200), 10, statuses)
                    for answer in answers:
                        if answer.status == 503:
                            self.assertEqual(answer.document()['responseStatus'], 503)
                    self.assertTrue(wait_until(lambda: rawhttp.healthy(port), 10))
                    log = service.log_text()
                    self.assertNotIn('Traceback', log)
                    self.assertEqual(log.count(logged), 1, log[-2000:])
                finally:
                    self.assertEqual(service.stop(), 0)


class Options(unittest.TestCase):
    def test_wrong_options_are_refused_in_one_line(self):
        table = [(['--port', '70000'], '--port 70000'), (['--port', '-1'], '--port -1'),
                 (['--pairs-file', '/nonexistent/pairs.txt'], '/nonexistent/pairs.txt'),
                 (['--connection-seconds', '0'], '--connection-seconds')]
        for arguments, named in table:
            with self.subTest(arguments=arguments):
                result = subprocess.run([PYTHON, SERVER] + arguments, capture_output=True,
                                        text=True, timeout=30)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, '')
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(named, result.stderr)


class BrokenEngine(unittest.TestCase):
    def test_texts_waiting_behind_a_failed_engine_go_to_a_fresh_one(self):
        with tempfile.TemporaryDirectory() as root:
            service = RunningService('--idle-seconds', '0', *fake_modes(root, ['eng-spa']))
            try:
                self.assertEqual(ask(service, 'warm')[0], 200)
                stages = sorted(service.children())
                self.assertEqual(len(stages), 2)
                os.kill(stages[0], signal.SIGSTOP)
                texts = ['long text ' * 1500] + ['short text %d' % i for i in range(3)]
                with concurrent.futures.ThreadPoolExecutor(4) as pool:
                    first = pool.submit(ask, service, texts[0])
                    time.sleep(0.5)  # the long text is the one in the engine
                    rest = [pool.submit(ask, service, t) for t in texts[1:]]
                    time.sleep(0.5)
                    os.kill(stages[0], signal.SIGKILL)
                    status, body = first.result()
                    self.assertEqual(status, 503, body)
                    self.assertIn('failed', json.loads(body)['responseDetails'])
                    for text, future in zip(texts[1:], rest):
                        status, body = future.result()
                        self.assertEqual(status, 200, body)
                        self.assertEqual(lexorant_client.read_text_reply(body), text)
                self.assertTrue(wait_until(lambda: len(service.children()) == 2, 5))
                self.assertNotIn(stages[1], service.children())
            finally:
                self.assertEqual(service.stop(), 0)

    def test_an_engine_that_loses_text_gives_no_200(self):
        # A stage that drops a line break or the words: the answer is a clear failure, not a
        # shorter text. (The letters dropped are none of the nonce's hexadecimal digits.)
        table = [('a line break', 's/\\\\n//', 'spring\nsummit\n\nspring', ['text']),
                 ('a line tag', 's/<br>//', 'spring\nsummit', ['html']),
                 ('the words', 's/[g-z]//g', 'spring summit', ['text', 'html'])]
        for name, script, text, formats in table:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                arguments = fake_modes(root, ['eng-spa'])
                with open(os.path.join(root, 'modes', 'eng-spa.mode'), 'w') as f:
                    f.write('sed -u %s' % script)
                service = RunningService('--idle-seconds', '0', *arguments)
                try:
                    for text_format in formats:
                        address, body = lexorant_client.text_request(service.endpoint, text,
                                                                     'en', 'es')
                        if text_format == 'html':
                            body = body.replace(b'&format=text', b'').replace(b'%0A', b'%3Cbr%3E')
                        status, reply = lexorant_client.get(address, body=body)
                        self.assertEqual(status, 500, reply)
                        self.assertIn('lost', json.loads(reply)['responseDetails'])
                finally:
                    self.assertEqual(service.stop(), 0)


    def test_a_stage_that_writes_without_end_is_stopped(self):
        with tempfile.TemporaryDirectory() as root:
            arguments = fake_modes(root, ['eng-spa'])
            with open(os.path.join(root, 'modes', 'eng-spa.mode'), 'w') as f:
                f.write('yes')
            service = RunningService('--idle-seconds', '0', *arguments)
            try:
                status, body = ask(service, 'Hello')
                self.assertEqual(status, 503, body)
                self.assertIn('failed', json.loads(body)['responseDetails'])
                with open('/proc/%d/status' % service.pid) as f:
                    peak = int(re.search(r'VmHWM:\s+(\d+) kB', f.read()).group(1))
                self.assertLess(peak, 200 * 1024)
            finally:
                self.assertEqual(service.stop(), 0)


class MemoryBudget(unittest.TestCase):
    def test_least_recently_used_pipelines_close_first(self):
        # The budget holds two of these pipelines as the engine reckons them: 7 MB a program.
        with tempfile.TemporaryDirectory() as root:
            service = RunningService('--idle-seconds', '0', '--memory-mb', '30',
                                     *fake_modes(root, ['eng-spa', 'spa-eng', 'spa-fra']))
            try:
                for source, target in [('en', 'es'), ('es', 'en'), ('en', 'es'), ('es', 'fr')]:
                    status, body = ask(service, 'text %s' % target, source, target)
                    self.assertEqual(status, 200, body)
                    self.assertTrue(wait_until(lambda: len(service.children()) <= 4, 5))
                log = service.log_text()
                self.assertIn('stopping the spa-eng pipeline to make room', log)
                self.assertNotIn('stopping the eng-spa pipeline', log)
                # Pairs asked for at once when only one fits: each waits for its turn.
                with concurrent.futures.ThreadPoolExecutor(6) as pool:
                    jobs = [pool.submit(ask, service, 'text %d' % i, *pair) for i, pair in
                            enumerate([('en', 'es'), ('es', 'en'), ('es', 'fr')] * 2)]
                    for i, job in enumerate(jobs):
                        status, body = job.result()
                        self.assertEqual(status, 200, body)
                        self.assertEqual(lexorant_client.read_text_reply(body), 'text %d' % i)
            finally:
                self.assertEqual(service.stop(), 0)


if __name__ == '__main__':
    unittest.main()
