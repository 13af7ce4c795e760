#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lexorant's offline translation service.

Answers GET /ajax/services/language/translate?v=1.0&q=TEXT&langpair=SRC%7CTGT on 127.0.0.1 with
{"responseData": {"translatedText": ...}, "responseDetails": null, "responseStatus": 200}, or
{"responseData": null, "responseDetails": REASON, "responseStatus": 400/500/503} when it cannot
translate. The translations come from Apertium's installed language pairs.

Run it in the foreground; Ctrl+C or SIGTERM stops it with all its engine processes.
"""

import argparse
import asyncio
import logging
import os
import signal
import subprocess
import sys
import time

import tornado.httpserver
import tornado.ioloop
import tornado.log
import tornado.netutil
import tornado.web

import textcodec
from engine import Engine, EngineError, installed_modes
from languages import LANGUAGES, RouteError, Router

HOST = '127.0.0.1'
DEFAULT_PORT = 2738
TRANSLATE_PATH = '/ajax/services/language/translate'
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PAIRS_FILE = os.path.join(HERE, 'pairs.txt')
DEFAULT_MODES_ROOT = '/usr/share/apertium'


class RequestError(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


class ClassicHandler(tornado.web.RequestHandler):
    """Replies in the classic shape, errors included."""

    def reply(self, status, body):
        self.set_status(status)
        self.set_header('Content-Type', 'application/json; charset=UTF-8')
        self.set_header('Cache-Control', 'no-store')
        self.finish(body)

    def write_error(self, status_code, **kwargs):
        reason = self._reason
        exc_info = kwargs.get('exc_info')
        if exc_info:
            error = exc_info[1]
            if isinstance(error, tornado.web.HTTPError) and error.log_message:
                reason = error.log_message % error.args if error.args else error.log_message
        self.reply(status_code, textcodec.error_body(status_code, reason))


class NotFoundHandler(ClassicHandler):
    def prepare(self):
        self.reply(404, textcodec.error_body(404, 'no such service: %s' % self.request.path))


class TranslateHandler(ClassicHandler):
    def initialize(self, router, engine):
        self.router = router
        self.engine = engine
        self.langpair = None

    async def get(self):
        try:
            route, lines = self._read_request()
            translated = await self.engine.translate(lines, route)
        except (RequestError, EngineError) as e:
            self.reply(e.status, textcodec.error_body(e.status, e.reason))
            return
        self.reply(200, textcodec.success_body(textcodec.reply_text(translated)))

    def _read_request(self):
        pair = self.get_query_argument('langpair', default=None)
        if pair is None:
            raise RequestError(400, 'the request names no language pair (langpair=en|es)')
        self.langpair = pair
        source, bar, target = pair.partition('|')
        if not bar:
            raise RequestError(400, 'the language pair "%s" is not two codes joined by "|", '
                                    'e.g. en|es' % pair)
        try:
            route = self.router.route(source, target)
        except RouteError as e:
            raise RequestError(400, str(e))
        text = self.get_query_argument('q', default='', strip=False)
        if text == '':
            raise RequestError(400, 'the text to translate is empty')
        return route, textcodec.split_lines(text)


def log_request(handler):
    # The query holds the user's text, which stays out of the log.
    status = handler.get_status()
    log = logging.info if status < 400 else logging.warning
    pair = getattr(handler, 'langpair', None)
    log('%d %s %s%s %.0f ms', status, handler.request.method, handler.request.path,
        ' ' + pair if pair else '', 1000.0 * handler.request.request_time())


def make_application(router, engine):
    return tornado.web.Application(
        [(TRANSLATE_PATH, TranslateHandler, {'router': router, 'engine': engine})],
        default_handler_class=NotFoundHandler, log_function=log_request)


def read_pairs_file(path):
    """The mode names listed in a pairs file, one per line; "#" starts a comment."""
    names = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                names.append(line)
    return names


def offered_modes(pairs_file, modes_root):
    """The listed modes that are installed: {name: mode file}."""
    installed = installed_modes(modes_root)
    offered = {}
    for name in read_pairs_file(pairs_file):
        if name in installed:
            offered[name] = installed[name]
        else:
            logging.warning('the %s pair is not installed', name)
    return offered


def pairs_table(router):
    """A Markdown table of the language pairs available, direct ones and chains."""
    rows = {}
    for source, target, route in router.routes():
        rows.setdefault(source, []).append(target if len(route) == 1 else target + '*')
    order = list(LANGUAGES)
    lines = ['| From | To (* through a chain) |', '|---|---|']
    for source in sorted(rows, key=order.index):
        targets = sorted(rows[source], key=lambda t: order.index(t.rstrip('*')))
        lines.append('| %s | %s |' % (source, ', '.join(targets)))
    return '\n'.join(lines)


def ensure_utf8_locale():
    # The engine's programs read and write UTF-8 only under a UTF-8 locale.
    for name in ('LC_ALL', 'LC_CTYPE', 'LANG'):
        value = os.environ.get(name)
        if value:
            if 'utf-8' in value.lower() or 'utf8' in value.lower():
                return
            break
    os.environ['LC_ALL'] = 'C.UTF-8'


async def serve(args, router, engine):
    sockets = tornado.netutil.bind_sockets(args.port, address=HOST)
    server = tornado.httpserver.HTTPServer(make_application(router, engine))
    server.add_sockets(sockets)
    port = sockets[0].getsockname()[1]

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        loop.add_signal_handler(signum, stop.set)

    sweeper = None
    if args.idle_seconds > 0:
        interval = max(0.5, min(30.0, args.idle_seconds / 2.0))
        sweeper = tornado.ioloop.PeriodicCallback(engine.release_idle, interval * 1000)
        sweeper.start()

    print('Lexorant translation service on http://%s:%d (%d language pairs)'
          % (HOST, port, len(engine.mode_names)), flush=True)
    try:
        await stop.wait()
    finally:
        logging.info('stopping')
        if sweeper:
            sweeper.stop()
        server.stop()
        engine.close()


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--port', type=int, default=DEFAULT_PORT,
                        help='port on 127.0.0.1 (default %d; 0 picks a free one)' % DEFAULT_PORT)
    parser.add_argument('--idle-seconds', type=float, default=300,
                        help='stop a language pair\'s engine when unused this long '
                             '(default 300; 0 keeps it running)')
    parser.add_argument('--timeout', type=int, default=20,
                        help='seconds an engine may take for one text (default 20)')
    parser.add_argument('--startup-seconds', type=int, default=60,
                        help='seconds more for the first text of a language pair, while its '
                             'engine loads (default 60)')
    parser.add_argument('--pairs-file', default=DEFAULT_PAIRS_FILE,
                        help='the checked language pairs to offer (default: pairs.txt beside '
                             'this program)')
    parser.add_argument('--modes-root', default=DEFAULT_MODES_ROOT,
                        help='where the Apertium modes are installed (default %s)'
                             % DEFAULT_MODES_ROOT)
    parser.add_argument('--list-pairs', action='store_true',
                        help='print the table of language pairs available and exit')
    parser.add_argument('--verbose', action='store_true',
                        help='log more, the engine programs\' messages included')
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    tornado.log.enable_pretty_logging()
    logging.getLogger().setLevel(logging.DEBUG if args.verbose else logging.INFO)
    ensure_utf8_locale()

    modes = offered_modes(args.pairs_file, args.modes_root)
    router = Router(modes)
    if args.list_pairs:
        print(pairs_table(router))
        return 0
    if not modes:
        logging.error('no language pair is installed: install the packages in '
                      'tools/service-packages.txt')
        return 1
    engine = Engine(modes, timeout=args.timeout, idle_seconds=args.idle_seconds,
                    stderr=None if args.verbose else subprocess.DEVNULL,
                    startup_seconds=args.startup_seconds)
    started = time.time()
    try:
        asyncio.run(serve(args, router, engine))
    except OSError as e:
        logging.error('cannot listen on %s:%d: %s', HOST, args.port, e.strerror or e)
        return 1
    finally:
        engine.close()
    logging.info('stopped after %.0f s', time.time() - started)
    return 0


if __name__ == '__main__':
    sys.exit(main())
