#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lexorant's offline translation service.

Answers GET /ajax/services/language/translate?v=1.0&q=TEXT&langpair=SRC%7CTGT on 127.0.0.1 with
{"responseData": {"translatedText": ...}, "responseDetails": null, "responseStatus": 200}, or
{"responseData": null, "responseDetails": REASON, "responseStatus": 400/403/413/500/503} when
it cannot translate. The same route takes the form as a POST body too; with format=text, q is
plain text and so is the translation. GET /capabilities describes the service, GET
/warm?langpair=SRC%7CTGT starts a pair's engine in the background. The translations come from
Apertium's installed language pairs.

Run it in the foreground; Ctrl+C or SIGTERM stops it with all its engine processes.
"""

import argparse
import asyncio
import json
import logging
import os
import signal
import subprocess
import sys
import time
import traceback
import urllib.parse

import tornado.httpserver
import tornado.ioloop
import tornado.log
import tornado.netutil
import tornado.web

import textcodec
from connections import GuardedHTTPServer
from engine import Engine, EngineError, installed_modes
from languages import LANGUAGES, NAMES, RouteError, Router

HOST = '127.0.0.1'
DEFAULT_PORT = 2738
TRANSLATE_PATH = '/ajax/services/language/translate'
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PAIRS_FILE = os.path.join(HERE, 'pairs.txt')
DEFAULT_MODES_ROOT = '/usr/share/apertium'


# The longest text one request may carry, in characters, and the largest request body.
MAX_CHARS = 20000
MAX_BODY_BYTES = 1024 * 1024
CAPABILITIES = {'service': 'lexorant', 'version': 1, 'maxChars': MAX_CHARS,
                'formats': ['text', 'html']}


class RequestError(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def log_safe(text, limit=80):
    """Text as it may go into the log: control characters and non-ASCII escaped, cut short."""
    text = str(text)
    cut = len(text) > limit
    text = text[:limit].encode('ascii', 'backslashreplace').decode('ascii')
    text = ''.join(ch if ' ' <= ch < '\x7f' else '\\x%02x' % ord(ch) for ch in text)
    return text + ('...' if cut else '')


class Service:
    """What the handlers share: the routes, the engine and the port the service listens on."""

    def __init__(self, router, engine):
        self.router = router
        self.engine = engine
        self.port = None
        self._languages_body = None

    def languages_body(self):
        """The /languages reply: every source code with a route and its targets. The routes
        never change, and finding all of them takes milliseconds, so it is built once."""
        if self._languages_body is None:
            targets = {}
            for source, target, _ in self.router.routes():  # in the order of LANGUAGES
                targets.setdefault(source, []).append(target)
            listing = [{'code': code, 'name': NAMES[code], 'targets': targets[code]}
                       for code in LANGUAGES if code in targets]
            self._languages_body = json.dumps(listing).encode('utf-8')
        return self._languages_body

    def host_allowed(self, host):
        if not host or self.port is None:
            return False
        host = host.strip().lower()
        return host in ('127.0.0.1:%d' % self.port, 'localhost:%d' % self.port,
                        '[::1]:%d' % self.port)


@tornado.web.stream_request_body
class ServiceHandler(tornado.web.RequestHandler):
    """The checks every request passes: the host it names, its size, no body on GET. Replies
    in the classic shape, errors included."""

    def initialize(self, service):
        self.service = service
        self.langpair = None
        self._body = bytearray()

    def on_finish(self):
        stream = getattr(self.request.connection, 'stream', None)
        if stream is not None:
            stream.busy = False
            stream.idle_since = time.monotonic()

    def set_default_headers(self):
        self.clear_header('Server')

    def reply(self, status, body, content_type='application/json; charset=UTF-8'):
        if self._finished:
            return
        self.set_status(status)
        self.set_header('Content-Type', content_type)
        self.set_header('Cache-Control', 'no-store')
        self.finish(body)

    def error_body(self, status, reason):
        return textcodec.error_body(status, reason)

    def fail(self, status, reason):
        self.reply(status, self.error_body(status, reason))

    def refuse_body(self, status, reason):
        """Answers a request whose body will not be read; the client reads the answer before
        the connection closes."""
        stream = getattr(self.request.connection, 'stream', None)
        if stream is not None:
            stream.linger = True
        self.fail(status, reason)

    def prepare(self):
        request = self.request
        stream = getattr(request.connection, 'stream', None)
        if stream is not None:
            stream.busy = True  # not to be closed to make room for another connection
        if not self.service.host_allowed(request.headers.get('Host')):
            self.refuse_body(403, 'this service answers only requests for 127.0.0.1, localhost or '
                           '[::1] on its own port')
            return
        length = request.headers.get('Content-Length')
        has_body = (length not in (None, '', '0')) or 'Transfer-Encoding' in request.headers
        if request.method in ('GET', 'HEAD') and has_body:
            self.refuse_body(400, 'a GET request carries no body')
            return
        try:
            too_long = length is not None and int(length) > MAX_BODY_BYTES
        except ValueError:
            self.refuse_body(400, 'the request\'s Content-Length is not a number')
            return
        if too_long:
            self.refuse_body(413, 'the request body is larger than %d bytes' % MAX_BODY_BYTES)

    def data_received(self, chunk):
        if self._finished:
            return
        self._body += chunk
        if len(self._body) > MAX_BODY_BYTES:
            self._body = bytearray()
            self.refuse_body(413, 'the request body is larger than %d bytes' % MAX_BODY_BYTES)

    def arguments(self):
        """The request's arguments, last value of each: the query's, then a form body's."""
        found = {}
        try:
            query = self.request.query.encode('latin-1').decode('utf-8')
            pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, errors='strict',
                                           max_num_fields=32)
            if self.request.method == 'POST' and self._body:
                kind = self.request.headers.get('Content-Type', '').split(';')[0].strip()
                if kind.lower() != 'application/x-www-form-urlencoded':
                    raise RequestError(400, 'a POST request carries a form '
                                            '(application/x-www-form-urlencoded)')
                pairs += urllib.parse.parse_qsl(bytes(self._body).decode('utf-8'),
                                                keep_blank_values=True, errors='strict',
                                                max_num_fields=32)
        except UnicodeError:
            raise RequestError(400, 'the request is not valid UTF-8')
        except ValueError:
            raise RequestError(400, 'the request has too many arguments')
        for name, value in pairs:
            found[name] = value
        return found

    def route_of(self, pair):
        if pair is None:
            raise RequestError(400, 'the request names no language pair (langpair=en|es)')
        self.langpair = pair
        source, bar, target = pair.partition('|')
        if not bar:
            raise RequestError(400, 'the language pair "%s" is not two codes joined by "|", '
                                    'e.g. en|es' % log_safe(pair, 40))
        try:
            return self.service.router.route(source, target)
        except RouteError as e:
            raise RequestError(400, str(e))

    def write_error(self, status_code, **kwargs):
        self.fail(status_code, self._reason)

    def log_exception(self, typ, value, tb):
        # Never the request's address: it holds the user's text.
        if isinstance(value, tornado.web.HTTPError):
            logging.warning('%d %s', value.status_code, log_safe(self.request.path))
        else:
            logging.error('%s while answering %s %s:\n%s', typ.__name__, self.request.method,
                          log_safe(self.request.path), ''.join(traceback.format_tb(tb)))


class NotFoundHandler(ServiceHandler):
    def prepare(self):
        super().prepare()
        if not self._finished:
            self.fail(404, 'no such service: %s' % log_safe(self.request.path, 60))


class TranslateHandler(ServiceHandler):
    """The classic route; with format=text, plain text in and out."""

    async def get(self):
        await self._translate()

    async def post(self):
        await self._translate()

    async def _translate(self):
        engine = self.service.engine
        try:
            arguments = self.arguments()
            route = self.route_of(arguments.get('langpair'))
            text_format = arguments.get('format', 'html')
            if text_format not in ('html', 'text'):
                raise RequestError(400, 'unknown format "%s": "text" or "html"'
                                   % log_safe(text_format, 20))
            text = arguments.get('q', '')
            if len(text) > MAX_CHARS:
                raise RequestError(413, 'the text is longer than %d characters' % MAX_CHARS)
            if text == '' and text_format == 'text':
                body = textcodec.success_body('')  # nothing to translate, nothing missing
            elif text == '':
                raise RequestError(400, 'the text to translate is empty')
            elif text_format == 'text':
                translated = await engine.translate_text(text, route)
                body = textcodec.success_body(translated)
            else:
                lines = await engine.translate(textcodec.split_lines(text), route)
                body = textcodec.success_body(textcodec.reply_text(lines))
        except (RequestError, EngineError) as e:
            self.fail(e.status, e.reason)
            return
        self.reply(200, body)


class CapabilitiesHandler(ServiceHandler):
    def get(self):
        self.reply(200, json.dumps(CAPABILITIES).encode('utf-8'),
                   'application/json; charset=utf-8')


class WarmHandler(ServiceHandler):
    """Starts a pair's pipelines in the background and answers at once."""

    def get(self):
        try:
            route = self.route_of(self.arguments().get('langpair'))
        except RequestError as e:
            self.fail(e.status, e.reason)
            return
        if self.service.engine.warm(route):
            self.reply(200, json.dumps({'responseStatus': 200, 'responseDetails': 'ready'}))
        else:
            self.reply(202, json.dumps({'responseStatus': 202, 'responseDetails': 'starting'}))


class LibreTranslateHandler(ServiceHandler):
    """The LibreTranslate API on the same port: errors are {"error": REASON}."""

    def error_body(self, status, reason):
        return json.dumps({'error': reason}).encode('utf-8')

    def fail(self, status, reason):
        # The statuses LibreTranslate clients know: a text too long is a bad request, an
        # engine that failed a server error.
        status = 400 if status == 413 and self.request.method == 'POST' else status
        status = 500 if status >= 500 else status
        self.reply(status, self.error_body(status, reason))


class LibreTranslateTranslate(LibreTranslateHandler):
    async def post(self):
        try:
            arguments = self._arguments()
            text = arguments.get('q')
            source, target = arguments.get('source'), arguments.get('target')
            text_format = arguments.get('format') or 'text'
            if not isinstance(text, str):
                raise RequestError(400, 'q, the text to translate, is missing')
            if not isinstance(source, str) or not isinstance(target, str):
                raise RequestError(400, 'source and target, the language codes, are missing')
            if text_format not in ('text', 'html'):
                raise RequestError(400, 'unknown format "%s": "text" or "html"'
                                   % log_safe(text_format, 20))
            if len(text) > MAX_CHARS:
                raise RequestError(400, 'the text is longer than %d characters' % MAX_CHARS)
            self.langpair = '%s|%s' % (source, target)
            try:
                route = self.service.router.route(source, target)
            except RouteError as e:
                raise RequestError(400, str(e))
            if not text.strip():
                translated = text
            elif text_format == 'html':
                translated = await self.service.engine.translate_html(text, route)
            else:
                translated = await self.service.engine.translate_text(text, route)
        except (RequestError, EngineError) as e:
            self.fail(e.status, e.reason)
            return
        self.reply(200, json.dumps({'translatedText': translated},
                                   ensure_ascii=False).encode('utf-8'),
                   'application/json; charset=utf-8')

    def _arguments(self):
        kind = self.request.headers.get('Content-Type', '').split(';')[0].strip().lower()
        if kind == 'application/json':
            try:
                document = json.loads(bytes(self._body).decode('utf-8'))
            except (UnicodeError, ValueError):
                raise RequestError(400, 'the request body is not JSON')
            if not isinstance(document, dict):
                raise RequestError(400, 'the request body is not a JSON object')
            return document
        return self.arguments()


class LibreTranslateLanguages(LibreTranslateHandler):
    def get(self):
        self.reply(200, self.service.languages_body(), 'application/json; charset=utf-8')


def log_request(handler):
    # The query holds the user's text, which stays out of the log.
    status = handler.get_status()
    log = logging.info if status < 400 else logging.warning
    pair = getattr(handler, 'langpair', None)
    log('%d %s %s%s %.0f ms', status, log_safe(handler.request.method, 10),
        log_safe(handler.request.path), ' ' + log_safe(pair, 40) if pair else '',
        1000.0 * handler.request.request_time())


def make_application(service):
    shared = {'service': service}
    return tornado.web.Application(
        [(TRANSLATE_PATH, TranslateHandler, shared),
         ('/capabilities', CapabilitiesHandler, shared),
         ('/warm', WarmHandler, shared),
         ('/translate', LibreTranslateTranslate, shared),
         ('/languages', LibreTranslateLanguages, shared)],
        default_handler_class=NotFoundHandler, default_handler_args=shared,
        log_function=log_request)


class _EscapingFilter(logging.Filter):
    """Every log line one line: whatever a message carries is escaped."""

    def filter(self, record):
        message = record.getMessage()
        if record.exc_info or not message.isprintable():
            lines = message.split('\n')
            record.msg = '\n    '.join(log_safe(line, 400) for line in lines)
            record.args = None
        return True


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
    service = Service(router, engine)
    port = sockets[0].getsockname()[1]
    service.port = port
    server = GuardedHTTPServer(make_application(service), max_connections=args.max_connections,
                               max_body_bytes=MAX_BODY_BYTES,
                               connection_seconds=args.connection_seconds)
    server.add_sockets(sockets)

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
    parser.add_argument('--memory-mb', type=int, default=1500,
                        help='memory the open language pairs may take together, in MB; the '
                             'least recently used ones stop first to make room (default 1500; '
                             '0: no limit)')
    parser.add_argument('--max-connections', type=int, default=256,
                        help='connections open at once (default 256): one more closes the '
                             'oldest idle one, or is answered 503 when all are busy')
    parser.add_argument('--connection-seconds', type=float, default=10,
                        help='seconds a connection may take to send a request\'s headers or '
                             'body, or stay idle (default 10)')
    parser.add_argument('--list-pairs', action='store_true',
                        help='print the table of language pairs available and exit')
    parser.add_argument('--verbose', action='store_true',
                        help='log more, the engine programs\' messages included')
    return parser.parse_args(argv)


def option_problem(args):
    """What is wrong with the options, in one line, or None."""
    if not 0 <= args.port <= 65535:
        return '--port %d is not a port number (0 to 65535)' % args.port
    if not os.path.isfile(args.pairs_file):
        return '--pairs-file %s: no such file' % args.pairs_file
    if not os.access(args.pairs_file, os.R_OK):
        return '--pairs-file %s: cannot be read' % args.pairs_file
    if args.timeout <= 0 or args.startup_seconds < 0 or args.idle_seconds < 0:
        return '--timeout must be positive, --startup-seconds and --idle-seconds not negative'
    if args.connection_seconds <= 0:
        return '--connection-seconds must be positive'
    if args.memory_mb < 0 or args.max_connections < 1:
        return '--memory-mb must not be negative, --max-connections at least 1'
    return None


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    problem = option_problem(args)
    if problem:
        print('%s: %s' % (os.path.basename(sys.argv[0] or 'server.py'), problem),
              file=sys.stderr)
        return 2
    tornado.log.enable_pretty_logging()
    for handler in logging.getLogger().handlers:
        handler.addFilter(_EscapingFilter())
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
                    startup_seconds=args.startup_seconds,
                    memory_bytes=args.memory_mb * 1024 * 1024)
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
