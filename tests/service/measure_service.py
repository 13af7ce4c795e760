#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the local service against the engine alone (not a test: it prints figures).

    measure_service.py [--runs N]

The texts are the GPL-3 licence text every Debian system ships
(/usr/share/common-licenses/GPL-3): its first 20,000 bytes, and five copies of it (175 KB) sent
in chunks of at most 20,000 characters that end at a line end, as Lexorant's job sends them.
"""

import argparse
import concurrent.futures
import difflib
import http.client
import json
import os
import re
import statistics
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servicerunner import RunningService  # noqa: E402

LICENCE = '/usr/share/common-licenses/GPL-3'
PATH = '/ajax/services/language/translate'


class Client:
    """One keep-alive connection, as Lexorant's client keeps one."""

    def __init__(self, port):
        self.connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)

    def post(self, text, pair, text_format='text'):
        body = urllib.parse.urlencode({'v': '1.0', 'q': text, 'langpair': pair,
                                       'format': text_format})
        self.connection.request('POST', PATH, body, {
            'Content-Type': 'application/x-www-form-urlencoded'})
        reply = self.connection.getresponse()
        document = json.loads(reply.read())
        if reply.status != 200:
            raise RuntimeError(document)
        return document['responseData']['translatedText']

    def get(self, path):
        self.connection.request('GET', path)
        reply = self.connection.getresponse()
        reply.read()
        return reply.status


def chunks(text, limit=20000):
    """Whole lines, at most limit characters, cut at a blank line where one is in reach."""
    lines = text.split('\n')
    out, current = [], []
    size = 0
    for line in lines:
        if current and size + len(line) + 1 > limit:
            # Go back to the last blank line when it is not far back.
            cut = len(current)
            for i in range(len(current) - 1, max(0, len(current) - 40), -1):
                if current[i] == '':
                    cut = i + 1
                    break
            out.append('\n'.join(current[:cut]))
            current = current[cut:]
            size = sum(len(x) + 1 for x in current)
        current.append(line)
        size += len(line) + 1
    out.append('\n'.join(current))
    return out


def engine_piped(pairs, data):
    """The engine's own runs, piped one into the next, start-up included."""
    started = time.monotonic()
    command = ' | '.join('apertium -f txt %s' % p for p in pairs)
    out = subprocess.run(['bash', '-c', command], input=data, stdout=subprocess.PIPE,
                         check=True).stdout
    return time.monotonic() - started, out.decode('utf-8')


def job(client_factory, parts, pair, in_flight):
    started = time.monotonic()
    if in_flight == 1:
        client = client_factory()
        results = [client.post(p, pair) for p in parts]
    else:
        clients = [client_factory() for _ in range(in_flight)]
        with concurrent.futures.ThreadPoolExecutor(in_flight) as pool:
            # One connection per slot, each taking the next chunk in turn.
            results = [None] * len(parts)

            def worker(slot):
                for i in range(slot, len(parts), in_flight):
                    results[i] = clients[slot].post(parts[i], pair)

            list(pool.map(worker, range(in_flight)))
    return time.monotonic() - started, '\n'.join(results)


def unmarked_words(text):
    return re.sub(r'(?<!\S)[*#@]', '', text).split()


def agreement(reference, ours):
    a, b = unmarked_words(reference), unmarked_words(ours)
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks()) / max(1, len(a))


def spread(values):
    return '%.3f (%.3f-%.3f)' % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    with open(LICENCE, encoding='utf-8') as f:
        licence = f.read()
    first = licence.encode('utf-8')[:20000].decode('utf-8', 'ignore')
    big = '\n'.join([licence.rstrip('\n')] * 5) + '\n'
    parts = chunks(big)

    service = RunningService('--idle-seconds', '0')
    try:
        factory = lambda: Client(service.port)  # noqa: E731
        client = factory()
        for pair in ('en|es', 'es|fr'):
            client.get('/warm?langpair=' + urllib.parse.quote(pair))
        time.sleep(3)
        client.post('Good morning.', 'en|es')
        client.post('Good morning.', 'en|fr')

        # One sentence, warm, against a bare HTTP round trip on the same connection.
        sentence = 'The cat sleeps on the mat and the dog barks at the postman.'
        times, bare = [], []
        for _ in range(30):
            t = time.monotonic()
            client.post(sentence, 'en|es')
            times.append(time.monotonic() - t)
            t = time.monotonic()
            client.get('/capabilities')
            bare.append(time.monotonic() - t)
        print('one sentence, warm: median %.2f ms (bare round trip %.2f ms)'
              % (1000 * statistics.median(times), 1000 * statistics.median(bare)))

        # Word agreement with the engine's own plain-text run.
        _, reference = engine_piped(['eng-spa'], first.encode('utf-8'))
        ours = client.post(first, 'en|es')
        print('GPL-3, first 20,000 bytes: %.2f%% of the words agree, %d lines (engine %d, '
              'source %d)' % (100 * agreement(reference, ours), ours.count('\n'),
                              reference.rstrip('\n').count('\n'), first.count('\n')))

        # 175 KB, English to Spanish and through a chain to French.
        for pairs, label in ((['eng-spa'], 'en|es'), (['eng-spa', 'es-fr'], 'en|fr')):
            base, ours1, ours4 = [], [], []
            for _ in range(args.runs):
                base.append(engine_piped(pairs, big.encode('utf-8'))[0])
                ours1.append(job(factory, parts, label, 1)[0])
                ours4.append(job(factory, parts, label, 4)[0])
            b = statistics.median(base)
            print('175 KB %s in %d chunks: engine alone %s s; service one at a time %s s '
                  '(%.2fx); four at a time %s s (%.2fx)'
                  % (label, len(parts), spread(base), spread(ours1),
                     statistics.median(ours1) / b, spread(ours4), statistics.median(ours4) / b))
    finally:
        service.stop()


if __name__ == '__main__':
    main()
