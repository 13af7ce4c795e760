# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Apertium's translation pipelines, started when a mode is first asked for and stopped when idle.

A pipeline is the row of programs that a mode file names, connected stdout to stdin, each kept
running and flushing its output at every NUL character. A text goes in (in the engine's stream
format, see textcodec) followed by NUL, a formatting block that names a nonce of its own, and
NUL; its translation is what comes out before that nonce, so that a stray NUL from a stage
cannot cut a reply short. Several texts may be in a pipeline at once, each stage working on
another one; their translations come out in the order they went in. The programs of one
pipeline share a process group of their own, so that stopping the pipeline stops every one of
them, and each dies with the service.

Nothing here starts a program per text: the format handling is textcodec's, in the service.
"""

import asyncio
import collections
import ctypes
import logging
import os
import re
import secrets
import shlex
import signal
import subprocess
import time

import tornado.iostream
import tornado.process

import languages
import textcodec

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # Runs in the child between fork and exec.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class ProcessFailure(Exception):
    """A program of the engine failed."""


class EngineError(Exception):
    """A translation that the engine could not do; status 503 (engine failed or did not answer)
    or 500."""

    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


_MODE_FILE_RE = re.compile(r'([a-z]{2,3}(?:_[A-Za-z0-9]+)?)-([a-z]{2,3}(?:_[A-Za-z0-9]+)?)\.mode')
# Programs that flush at NUL without being asked to.
_FLUSHING_RE = re.compile(r'^\s*(vislcg3|cg-mwesplit|hfst-tokeni[sz]e|divvun-suggest)')


def installed_modes(root):
    """The translation modes installed under root: {"eng-spa": path of its mode file}.

    Names use ISO 639-3 codes with any variant kept: "es-pt_BR.mode" is "spa-por_BR". Mode files
    whose names are not two such codes (analysers, generators, debug modes) are left out.
    """
    found = {}
    for folder, _, files in sorted(os.walk(root)):
        for file_name in sorted(files):
            match = _MODE_FILE_RE.fullmatch(file_name)
            if match:
                name = '%s-%s' % (languages.iso639_3(match.group(1)),
                                  languages.iso639_3(match.group(2)))
                found.setdefault(name, os.path.join(folder, file_name))
    return found


def pipeline_commands(mode_path):
    """The programs of a mode, each as an argument list, set up to flush at NUL and to write no
    unknown-word marks."""
    with open(mode_path, encoding='utf-8') as f:
        text = f.read().strip()
    if not text:
        raise EngineError(500, 'the mode file %s is empty' % mode_path)
    # $1 is the generator's option: -n generates without marks. $2 is the tagger's, unused.
    text = text.replace('$2', '').replace('$1', '-n')
    commands = []
    for command in text.split('|'):
        args = shlex.split(command)
        if not args:
            raise EngineError(500, 'the mode file %s has an empty step' % mode_path)
        if args[0] == 'lt-proc':
            args = ['-n' if a == '-g' else a for a in args]
        if not _FLUSHING_RE.match(command):
            args.insert(1, '-z')
        commands.append(args)
    return commands


def memory_estimate(commands):
    """What a pipeline of these programs takes once it has loaded its data: measured over the
    offered pairs, about 7 MB a program and 45 times the size of the data files it reads
    (from 70 MB for the smallest pairs to 700 MB for the largest)."""
    data = 0
    for args in commands:
        for arg in args:
            if os.path.isfile(arg):
                data += os.path.getsize(arg)
    return 7 * 1024 * 1024 * len(commands) + 45 * data


class PipelineLost(Exception):
    """The pipeline stopped while a text was waiting behind the one in the engine; the text
    may go to a fresh pipeline."""


class _Text:
    __slots__ = ('end', 'future', 'timeout', 'most')

    def __init__(self, end, future, timeout, most):
        self.end = end
        self.future = future
        self.timeout = timeout
        self.most = most  # the longest output that can be right for it


# However the engine inflects, a translation many times longer than its text is a stage gone
# wrong; the pipeline is stopped instead of buffering its output without end.
_OUTPUT_FACTOR = 20
_OUTPUT_ALLOWANCE = 1024 * 1024


def _rss_bytes(pid):
    try:
        with open('/proc/%d/statm' % pid) as f:
            return int(f.read().split()[1]) * os.sysconf('SC_PAGE_SIZE')
    except (OSError, ValueError, IndexError):
        return 0


class EnginePipeline:
    """One running pipeline, with the texts that are in it."""

    def __init__(self, name, stderr=subprocess.DEVNULL, on_failure=None):
        """A pipeline that start() sets going."""
        self.name = name
        self.processes = []
        self.served = 0
        self.last_usage = time.monotonic()
        self.failure = None
        self._stderr = stderr
        self._on_failure = on_failure
        self._queue = collections.deque()  # texts written, oldest first
        self._reader = None
        self._token = secrets.token_hex(8).encode('ascii')
        self._sequence = 0

    async def start(self, commands):
        """Starts the programs one by one, letting the event loop run between them (each
        start takes a few milliseconds). Raises OSError when one cannot start."""
        try:
            for i, args in enumerate(commands):
                if i:
                    await asyncio.sleep(0)
                if self.failure is not None:
                    raise OSError('the %s pipeline was stopped while it started' % self.name)
                first = i == 0
                last = i == len(commands) - 1
                previous = None if first else self.processes[-1]
                process = tornado.process.Subprocess(
                    args,
                    stdin=tornado.process.Subprocess.STREAM if first else previous.stdout,
                    stdout=tornado.process.Subprocess.STREAM if last else subprocess.PIPE,
                    stderr=self._stderr,
                    process_group=0 if first else self.processes[0].pid,
                    preexec_fn=_die_with_parent)
                if previous is not None:
                    previous.stdout.close()  # the next program holds it now
                self.processes.append(process)
        except Exception:
            self.close()
            raise

    @property
    def pids(self):
        return [p.pid for p in self.processes]

    @property
    def users(self):
        """How many texts are in the pipeline."""
        return len(self._queue)

    def rss(self):
        return sum(_rss_bytes(pid) for pid in self.pids)

    def alive(self):
        return (self.failure is None and bool(self.processes)
                and all(p.proc.poll() is None for p in self.processes))

    def translate(self, stream, timeout):
        """A future of the engine's output stream (marks and formatting still in it) for a
        text in the engine's stream format (bytes).

        The text may take timeout seconds once the texts before it are through. The future
        fails with asyncio.TimeoutError or ProcessFailure when this text was in the engine
        as it failed, with PipelineLost when it was still waiting."""
        future = asyncio.get_running_loop().create_future()
        if not self.alive():
            future.set_exception(PipelineLost('the %s pipeline has stopped' % self.name))
            return future
        self._sequence += 1
        end = b'[/NONCE:%s:%d]\0' % (self._token, self._sequence)
        self._queue.append(_Text(end, future, timeout,
                                 _OUTPUT_FACTOR * len(stream) + _OUTPUT_ALLOWANCE))
        self.last_usage = time.monotonic()
        try:
            # Not awaited: a long text fills the pipes, and only reading the other end lets
            # it through. The stream keeps the writes in order.
            written = self.processes[0].stdin.write(stream + b'\0' + end)
            written.add_done_callback(self._written)
        except tornado.iostream.StreamClosedError as e:
            self._fail(e)
        if self._reader is None:
            self._reader = asyncio.ensure_future(self._read())
        return future

    def _written(self, future):
        if not future.cancelled() and future.exception() is not None:
            self._fail(future.exception())

    async def _read(self):
        try:
            while self._queue and self.failure is None:
                text = self._queue[0]
                output = await asyncio.wait_for(
                    self.processes[-1].stdout.read_until(text.end, max_bytes=text.most),
                    text.timeout)
                self._queue.popleft()
                self.served += 1
                self.last_usage = time.monotonic()
                if not text.future.done():
                    text.future.set_result(output[:-len(text.end)].replace(b'\0', b''))
        except Exception as e:  # the engine failed or did not answer in time
            self._fail(e)
        finally:
            self._reader = None

    def _fail(self, error):
        if self.failure is not None:
            return
        self.failure = error
        queue, self._queue = self._queue, collections.deque()
        for i, text in enumerate(queue):
            if text.future.done():
                continue
            if i == 0:
                text.future.set_exception(
                    error if isinstance(error, asyncio.TimeoutError) else ProcessFailure(
                        str(error) or type(error).__name__))
            else:
                text.future.set_exception(PipelineLost('the %s pipeline failed' % self.name))
        if self._on_failure is not None:
            self._on_failure(self)
        self.close()

    def close(self):
        """Stops every program of the pipeline; they are reaped in the background."""
        if not self.processes:
            return
        if self.failure is None:
            self.failure = ProcessFailure('the %s pipeline has been stopped' % self.name)
            for text in self._queue:
                if not text.future.done():
                    text.future.set_exception(PipelineLost('the %s pipeline has been stopped'
                                                           % self.name))
            self._queue.clear()
        try:
            os.killpg(self.processes[0].pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        for process in self.processes:
            for stream in (process.stdin, process.stdout):
                if isinstance(stream, tornado.iostream.BaseIOStream):
                    stream.close()
        processes, self.processes = self.processes, []
        _reap([p.proc for p in processes], self.name)


def _reap(procs, name, tries=100):
    """Waits for killed programs without blocking: in the event loop when there is one."""
    procs = [p for p in procs if p.poll() is None]
    if not procs:
        return
    try:
        loop = asyncio.get_running_loop()
    except RuntimeError:
        for proc in procs:
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                logging.warning('a program of the %s pipeline did not stop', name)
        return
    if tries <= 0:
        logging.warning('a program of the %s pipeline did not stop', name)
        return
    loop.call_later(0.05, _reap, procs, name, tries - 1)


# What a warm-up sends through a pair once its pipelines run: a paragraph of everyday words
# and the marks around them, so that every stage and the service's own handling of plain text
# have run once before the user's first text. Engines of other source languages pass most of it
# through as unknown words, which exercises the same stages.
WARM_TEXT = ('The licence of this program is meant to keep it free for all its users: you may '
             'share it, change it and give it to others.\nBy contrast, most other works are '
             'designed to take away your freedom to do so. "Why?" they asked, and nobody knew '
             '(or said) the answer.')
WARM_ROUNDS = 2


class Engine:
    """The running pipelines of the offered modes, one per mode at most.

    A text may take timeout seconds; the first text of a pipeline may take startup_seconds more,
    since the programs load their dictionaries first (seconds on a busy machine). The open
    pipelines together stay within memory_bytes where they can: before a new one starts, the
    least recently used idle ones are stopped; when none is idle, the new one waits until one
    is (at most timeout seconds)."""

    # What a pipeline is reckoned to take when its mode cannot be read.
    PIPELINE_ESTIMATE = 150 * 1024 * 1024

    def __init__(self, modes, timeout=20, idle_seconds=300, stderr=subprocess.DEVNULL,
                 startup_seconds=60, memory_bytes=0):
        self._modes = dict(modes)  # name -> mode file
        self._timeout = timeout
        self._startup_seconds = startup_seconds
        self._idle_seconds = idle_seconds
        self._stderr = stderr
        self._memory_bytes = memory_bytes
        self._pipelines = {}  # name -> EnginePipeline
        self._warming = {}  # the mode names of a route -> its warm-up
        self._room = None  # an event set whenever a pipeline stops or runs idle
        self._seen_rss = {}  # name -> the most its pipeline was seen to take
        self._estimates = {}  # name -> what its pipeline is reckoned to take
        self._starting = {}  # name -> future of the pipeline being started

    @property
    def mode_names(self):
        return sorted(self._modes)

    def running(self):
        """Names of the modes whose pipeline runs."""
        return sorted(self._pipelines)

    def pids(self):
        return [pid for p in self._pipelines.values() for pid in p.pids]

    def ready(self, route):
        """Whether every pipeline of a route runs and has translated a text."""
        return all(mode.name in self._pipelines and self._pipelines[mode.name].served
                   for mode in route)

    # The classic route: lines of text that became HTML.

    async def translate(self, lines, route):
        """Translates lines of plain text through the modes of a route, one after the other."""
        html = textcodec.engine_html(lines)
        pieces = textcodec.segments(textcodec.deformat_html(html))

        async def one(stream):
            words = textcodec.has_words(stream)
            for i, mode in enumerate(route):
                if i:
                    stream = textcodec.deformat_html(textcodec.reformat(stream))
                stream = textcodec.strip_engine_marks(await self._step(stream, mode.name))
                if words and not textcodec.has_words(stream):
                    raise EngineError(500, 'the %s translation engine lost part of the text'
                                      % mode.name)
            return stream

        outputs = await self._all(one(piece) for piece in pieces)
        translated = textcodec.engine_lines(textcodec.reformat(''.join(outputs)))
        if len(translated) != len(lines):
            raise EngineError(500, 'the translation engine lost %s of the text\'s lines'
                              % ('some' if len(translated) < len(lines) else 'track'))
        return [textcodec.match_spacing(source, line) for source, line in zip(lines, translated)]

    # Plain text and HTML.

    async def translate_text(self, text, route):
        """Translates plain text through the modes of a route; the translation has the line
        breaks of the text, each where the engine put the words around it."""
        translated = await self._translate_stream(textcodec.deformat_text(text), route)
        source_lines = text.split('\n')
        lines = translated.split('\n')
        if len(lines) != len(source_lines):
            raise EngineError(500, 'the translation engine lost part of the text')
        return '\n'.join(textcodec.match_spacing(s, t) for s, t in zip(source_lines, lines))

    async def translate_html(self, html, route):
        """Translates HTML: its tags, references and line breaks stay where they are."""
        return await self._translate_stream(textcodec.deformat_html(html), route)

    async def _translate_stream(self, stream, route):
        async def one(stream):
            breaks = textcodec.line_breaks(stream)
            words = textcodec.has_words(stream)
            for mode in route:
                # The output of one pipeline is the stream of the next: it streams on
                # piece by piece while the first one works on the next piece.
                stream = textcodec.strip_engine_marks(await self._step(stream, mode.name))
                if (textcodec.line_breaks(stream) != breaks
                        or words and not textcodec.has_words(stream)):
                    raise EngineError(500, 'the %s translation engine lost part of the text'
                                      % mode.name)
            return stream

        outputs = await self._all(one(piece) for piece in textcodec.segments(stream))
        return textcodec.reformat(''.join(outputs))

    async def _all(self, coroutines):
        results = await asyncio.gather(*coroutines, return_exceptions=True)
        for result in results:
            if isinstance(result, BaseException):
                raise result
        return results

    async def _step(self, stream, name):
        """One mode's output for a stream. A text that was waiting behind a failed one goes
        to a fresh pipeline once."""
        data = stream.encode('utf-8')
        for attempt in (1, 2):
            pipeline = await self._pipeline(name)
            timeout = self._timeout + (0 if pipeline.served else self._startup_seconds)
            try:
                output = await pipeline.translate(data, timeout)
                return output.decode('utf-8')
            except PipelineLost:
                if attempt == 2:
                    raise EngineError(503, 'the %s translation engine failed' % name)
                logging.info('the %s pipeline failed; the text goes to a fresh one', name)
            except asyncio.TimeoutError:
                raise EngineError(503, 'the %s translation engine did not answer within %d '
                                       'seconds' % (name, timeout))
            except (tornado.iostream.StreamClosedError, ProcessFailure, OSError) as e:
                logging.warning('the %s pipeline failed: %s', name, e)
                raise EngineError(503, 'the %s translation engine failed' % name)
            except UnicodeDecodeError:
                self._discard(name, pipeline)
                raise EngineError(503, 'the %s translation engine failed' % name)
        raise AssertionError('unreachable')

    # Warm-up.

    def warm(self, route):
        """Starts the pipelines of a route in the background, each with a text of its own so
        that it loads its dictionaries, then sends a paragraph through the whole route the way
        a translation goes, so that every stage has worked on real text before the first one
        comes. True when all of them were ready."""
        if self.ready(route):
            return True
        key = tuple(mode.name for mode in route)
        if key in self._warming:
            return False
        task = asyncio.ensure_future(self._warm_route(route))
        self._warming[key] = task

        def done(task, key=key):
            self._warming.pop(key, None)
            if not task.cancelled() and task.exception() is not None:
                logging.warning('the warm-up of %s failed: %s', ' + '.join(key),
                                getattr(task.exception(), 'reason', task.exception()))

        task.add_done_callback(done)
        return False

    async def _warm_route(self, route):
        await self._all(self._step('Ok.[]', mode.name) for mode in route)
        for _ in range(WARM_ROUNDS):
            await self.translate_text(WARM_TEXT, route)

    # Pipelines and their memory.

    def _signal_room(self):
        if self._room is not None:
            self._room.set()
            self._room = None

    async def _pipeline(self, name):
        starting = self._starting.get(name)
        if starting is not None:
            return await asyncio.shield(starting)
        pipeline = self._pipelines.get(name)
        if pipeline is not None and not pipeline.alive():
            logging.info('the %s pipeline has stopped; starting it again', name)
            self._discard(name, pipeline)
            pipeline = None
        if pipeline is not None:
            return pipeline
        await self._make_room(name)
        # Another request may have started it meanwhile.
        starting = self._starting.get(name)
        if starting is not None:
            return await asyncio.shield(starting)
        pipeline = self._pipelines.get(name)
        if pipeline is not None and pipeline.alive():
            return pipeline
        commands = pipeline_commands(self._modes[name])
        pipeline = EnginePipeline(name, self._stderr,
                                  on_failure=lambda p, name=name: self._discard(name, p))
        starting = asyncio.get_running_loop().create_future()
        self._starting[name] = starting
        self._pipelines[name] = pipeline  # counted in the memory budget from now on
        try:
            await pipeline.start(commands)
        except OSError as e:
            self._discard(name, pipeline)
            error = EngineError(503, 'the %s translation engine cannot start: %s'
                                % (name, e.strerror or e))
            starting.set_exception(error)
            starting.exception()  # those who wait for it get it; nobody else need
            raise error
        finally:
            self._starting.pop(name, None)
        logging.info('started the %s pipeline', name)
        starting.set_result(pipeline)
        return pipeline

    def _estimate(self, name):
        """What a mode's pipeline is reckoned to take: its estimate, or more when it was seen
        to take more."""
        if name not in self._estimates:
            try:
                self._estimates[name] = memory_estimate(pipeline_commands(self._modes[name]))
            except (OSError, EngineError):
                self._estimates[name] = self.PIPELINE_ESTIMATE
        return max(self._seen_rss.get(name, 0), self._estimates[name])

    def memory_in_use(self):
        total = 0
        for name, pipeline in self._pipelines.items():
            rss = pipeline.rss()
            if rss > self._seen_rss.get(name, 0) and pipeline.served:
                self._seen_rss[name] = rss
            total += max(rss, self._estimate(name))
        return total

    async def _make_room(self, name):
        """Stops the least recently used idle pipelines until a new one fits the budget; waits
        while every open one is busy."""
        if self._memory_bytes <= 0:
            return
        deadline = time.monotonic() + self._timeout
        while self._pipelines and (self.memory_in_use() + self._estimate(name)
                                   > self._memory_bytes):
            idle = [p for p in self._pipelines.values()
                    if p.users == 0 and p.name not in self._starting]
            if idle:
                oldest = min(idle, key=lambda p: p.last_usage)
                logging.info('stopping the %s pipeline to make room for another one',
                             oldest.name)
                self._discard(oldest.name, oldest)
                continue
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError(503, 'every translation engine the memory allows is busy')
            if self._room is None:
                self._room = asyncio.Event()
            room = self._room
            try:
                await asyncio.wait_for(room.wait(), min(left, 0.2))
            except asyncio.TimeoutError:
                pass

    def _discard(self, name, pipeline):
        if self._pipelines.get(name) is pipeline:
            del self._pipelines[name]
        pipeline.close()
        self._signal_room()

    def release_idle(self, now=None):
        """Stops the pipelines that nobody has used for the idle time."""
        if self._idle_seconds <= 0:
            return
        now = time.monotonic() if now is None else now
        for name, pipeline in list(self._pipelines.items()):
            if pipeline.users == 0 and now - pipeline.last_usage >= self._idle_seconds:
                logging.info('stopping the idle %s pipeline', name)
                self._discard(name, pipeline)

    def close(self):
        for name, pipeline in list(self._pipelines.items()):
            self._discard(name, pipeline)
