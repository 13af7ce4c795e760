#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Attacks the local service the way a hostile web page, a broken engine or a careless user
would, on loopback only, each attack bounded in count and time, and checks that a normal
request is answered within a second while each attack runs and after it.

    attack_service.py [--within SECONDS]   exit status 0 when the service stayed healthy

--within is how long a normal request may take (default 1 s, on a quiet machine).
"""

import argparse
import concurrent.futures
import os
import random
import resource
import signal
import socket
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rawhttp  # noqa: E402
from servicerunner import RunningService, wait_until  # noqa: E402

TRANSLATE = rawhttp.TRANSLATE
MEMORY_MB = 1200


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def rss_mb(pids):
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/statm' % pid) as f:
                total += int(f.read().split()[1]) * os.sysconf('SC_PAGE_SIZE')
        except (OSError, ValueError):
            pass
    return total / (1024 * 1024)


class Prober:
    """Asks for a normal translation every 0.2 s while an attack runs; records the misses."""

    def __init__(self, port, within):
        self.port = port
        self.within = within
        self.misses = []
        self.probes = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run)

    def _run(self):
        while not self._stop.is_set():
            started = time.monotonic()
            if not rawhttp.healthy(self.port, timeout=self.within):
                self.misses.append(time.monotonic())
            self.probes += 1
            self._stop.wait(max(0.0, 0.2 - (time.monotonic() - started)))

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()


def post_text(port, text, pair='en|es', text_format='text'):
    body = urllib.parse.urlencode({'v': '1.0', 'q': text, 'langpair': pair,
                                   'format': text_format}).encode('ascii')
    return rawhttp.exchange(port, rawhttp.request(port, 'POST', TRANSLATE, {
        'Content-Type': 'application/x-www-form-urlencoded'}, body), timeout=60)


# Each attack returns a list of problems (empty when the service behaved).

def long_tokens(service):
    port = service.port
    problems = []
    query = TRANSLATE + '?v=1.0&langpair=en%7Ces&q='
    jobs = [('60,000 digits in the address', lambda: rawhttp.exchange(
                port, rawhttp.request(port, 'GET', query + '1' * 60000)), 413, None)] * 10
    jobs += [('20,000 digits', lambda: post_text(port, '1' * 20000), 200,
              lambda t: t == '1' * 20000),
             ('"a-" 5,000 times', lambda: post_text(port, 'a-' * 5000), 200,
              lambda t: t.count('-') == 5000),
             ('"(1.)" 5,000 times', lambda: post_text(port, '(1.)' * 5000, text_format='html'),
              200, lambda t: t.count('(') == 5000)] * 3
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        results = list(pool.map(lambda job: (job, job[1]()), jobs))
    for (name, _, status, complete), reply in results:
        if reply.status != status:
            problems.append('%s: HTTP %s' % (name, reply.status))
        elif complete and not complete(reply.document()['responseData']['translatedText']):
            problems.append('%s: text missing' % name)
    return problems


def stages_of(service, mode):
    found = []
    for pid in service.children():
        try:
            with open('/proc/%d/cmdline' % pid, 'rb') as f:
                if ('/%s.' % mode).encode() in f.read():
                    found.append(pid)
        except OSError:
            pass
    return found


def kill_stages(service):
    """Kills a stage of the English-Catalan engine while texts are queued, three times (the
    normal requests go to another pair meanwhile)."""
    port = service.port
    problems = []
    rng = random.Random(7)
    post_text(port, 'Good morning.', 'en|ca')
    for _ in range(3):
        texts = ['The cat sleeps on the mat. ' * 600] + ['Good morning %d.' % i for i in range(6)]
        with concurrent.futures.ThreadPoolExecutor(len(texts)) as pool:
            futures = [pool.submit(post_text, port, t, 'en|ca') for t in texts]
            time.sleep(0.05)
            stages = stages_of(service, 'eng-cat')
            if stages:
                try:
                    os.kill(rng.choice(stages), signal.SIGKILL)
                except ProcessLookupError:
                    pass
            replies = [f.result() for f in futures]
        failed = [r.status for r in replies if r.status != 200]
        if len(failed) > 1 or any(s != 503 for s in failed):
            problems.append('more than the text in the engine failed: %s' % failed)
    return problems


def many_pairs(service):
    """Every pair at once: the open pipelines stay within the memory budget."""
    port = service.port
    pairs = [('en', 'es'), ('es', 'en'), ('en', 'ca'), ('en', 'gl'), ('es', 'pt'), ('es', 'it'),
             ('es', 'ca'), ('fr', 'es'), ('es', 'fr'), ('ca', 'es'), ('pt', 'es'), ('gl', 'es'),
             ('it', 'es'), ('da', 'no'), ('no', 'sv'), ('sv', 'da'), ('is', 'en'), ('en', 'hr'),
             ('hr', 'en'), ('mk', 'en'), ('id', 'ms'), ('ms', 'id'), ('af', 'nl'), ('be', 'ru')]
    peak = [0.0]
    stop = threading.Event()

    def watch():
        while not stop.is_set():
            peak[0] = max(peak[0], rss_mb([service.pid] + service.children()))
            stop.wait(0.1)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        with concurrent.futures.ThreadPoolExecutor(len(pairs)) as pool:
            replies = list(pool.map(lambda p: post_text(port, 'Good morning.', '%s|%s' % p),
                                    pairs))
    finally:
        stop.set()
        watcher.join()
    problems = ['%s|%s: HTTP %s' % (p + (r.status,)) for p, r in zip(pairs, replies)
                if r.status not in (200, 503)]
    if peak[0] > MEMORY_MB + 100:  # the service itself and a pipeline still growing
        problems.append('the service took %.0f MB with a budget of %d MB' % (peak[0], MEMORY_MB))
    print('    peak RSS %.0f MB, %d of %d pairs answered' % (
        peak[0], sum(r.status == 200 for r in replies), len(pairs)), flush=True)
    return problems


def unfinished_bodies(service):
    """Ten GET requests announcing 94 MB bodies, and ten POSTs sending theirs slowly."""
    port = service.port
    before = rss_mb([service.pid])
    sockets = []
    for i in range(20):
        sock = socket.create_connection(('127.0.0.1', port))
        method = 'GET' if i < 10 else 'POST'
        try:
            sock.sendall(rawhttp.request(port, method, TRANSLATE, {
                'Content-Length': str(94 * 1024 * 1024),
                'Content-Type': 'application/x-www-form-urlencoded'}) + b'q=' + b'a' * 1024 * 1024)
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused while sending: the answer is read below
        sockets.append(sock)
    time.sleep(1)
    problems = []
    grown = rss_mb([service.pid]) - before
    if grown > 50:
        problems.append('the service grew by %.0f MB' % grown)
    for sock in sockets:
        sock.settimeout(5)
        try:
            answer = sock.recv(200)
        except (OSError, socket.timeout):
            answer = b''
        if not answer.startswith((b'HTTP/1.1 400', b'HTTP/1.1 413')):
            problems.append('a body was not refused: %r' % answer[:40])
        sock.close()
    return problems


def half_open(service):
    """More idle connections than the service has descriptors; it must not spin."""
    port = service.port
    lines_before = service.log_text().count('\n')
    started_cpu = cpu_seconds(service.pid)
    started = time.monotonic()
    sockets = []
    for _ in range(1100):
        try:
            sockets.append(socket.create_connection(('127.0.0.1', port), timeout=5))
        except OSError:
            break
    time.sleep(2)
    for sock in sockets:
        sock.close()
    spent = cpu_seconds(service.pid) - started_cpu
    took = time.monotonic() - started
    problems = []
    if spent > 0.5 * took:
        problems.append('the service spent %.1f s of CPU in %.1f s' % (spent, took))
    logged = service.log_text().count('\n') - lines_before
    if logged > 100:
        problems.append('%d lines logged for %d connections' % (logged, len(sockets)))
    return problems


def slow_headers(service):
    """Clients sending a byte a second: each is cut off after the connection time."""
    port = service.port
    sockets = [socket.create_connection(('127.0.0.1', port)) for _ in range(20)]
    started = time.monotonic()
    closed = set()
    while time.monotonic() - started < 6 and len(closed) < len(sockets):
        for i, sock in enumerate(sockets):
            if i in closed:
                continue
            try:
                sock.send(b'G')
            except OSError:
                closed.add(i)
        time.sleep(0.5)
    for sock in sockets:
        sock.close()
    return [] if len(closed) == len(sockets) else [
        '%d slow clients still connected' % (len(sockets) - len(closed))]


def foreign_pages(service):
    """A DNS-rebinding page: another host name, with an Origin."""
    port = service.port
    problems = []
    for host in ('evil.example:%d' % port, 'attacker.test', '127.0.0.1.nip.example:%d' % port):
        for target in (TRANSLATE + '?v=1.0&q=Hi&langpair=en%7Ces', '/warm?langpair=en%7Cfr',
                       '/capabilities'):
            reply = rawhttp.exchange(port, rawhttp.request(
                port, 'GET', target, {'Origin': 'http://evil.example'}, host=host))
            if reply.status != 403 or any(h.startswith('access-control') for h in reply.headers):
                problems.append('%s %s: HTTP %s' % (host, target, reply.status))
    return problems


def log_injection(service):
    port = service.port
    secret = 'Qwxzvbnm'
    for target in (TRANSLATE + '?v=1.0&q=%s%%FF&langpair=en%%7Ces' % secret,
                   TRANSLATE + '?v=1.0&q=%s&langpair=en%%0A[E+fake%%7Ces' % secret):
        rawhttp.exchange(port, rawhttp.request(port, 'GET', target))
    log = service.log_text()
    problems = []
    if secret in log:
        problems.append('the user\'s text is in the log')
    if '\n[E fake' in log:
        problems.append('a request wrote a line of its own into the log')
    return problems


def oversize(service):
    port = service.port
    problems = []
    for name, data, status in [
            ('address', rawhttp.request(port, 'GET', TRANSLATE + '?q=' + 'a' * 300000), 413),
            ('headers', rawhttp.request(port, 'GET', '/capabilities', {'X-A': 'a' * 100000}),
             431)]:
        reply = rawhttp.exchange(port, data)
        if reply.status != status:
            problems.append('%s: HTTP %s' % (name, reply.status))
    return problems


ATTACKS = [long_tokens, kill_stages, many_pairs, unfinished_bodies, half_open, slow_headers,
           foreign_pages, log_injection, oversize]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--within', type=float, default=1.0,
                        help='seconds a normal request may take (default 1)')
    within = parser.parse_args().within
    started = time.monotonic()
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    service = RunningService('--idle-seconds', '0', '--connection-seconds', '2',
                             '--memory-mb', str(MEMORY_MB),
                             descriptors=min(1024, limit))
    failures = 0
    try:
        if not wait_until(lambda: rawhttp.healthy(service.port, timeout=within), 60, step=0.5):
            print('FAIL the service never answered')
            return 1
        for attack in ATTACKS:
            attack_started = time.monotonic()
            with Prober(service.port, within) as prober:
                problems = attack(service)
            after = wait_until(lambda: rawhttp.healthy(service.port, timeout=within), 5,
                               step=0.2)
            if prober.misses:
                problems.append('%d of %d normal requests took over %g s or failed'
                                % (len(prober.misses), prober.probes, within))
            if not after:
                problems.append('no normal answer within %g s after the attack' % within)
            failures += bool(problems)
            print('%s %-18s %5.1f s %s' % ('FAIL' if problems else 'ok  ', attack.__name__,
                                           time.monotonic() - attack_started,
                                           '; '.join(problems)), flush=True)
        log = service.log_text()
        if 'Traceback' in log:
            failures += 1
            print('FAIL the log holds a traceback')
    finally:
        status = service.stop()
    if status != 0:
        failures += 1
        print('FAIL the service ended with status %s' % status)
    print('%d attacks, %d failed, %.0f s' % (len(ATTACKS), failures, time.monotonic() - started))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
