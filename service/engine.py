# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Apertium's translation pipelines, started when a mode is first asked for and stopped when idle.

A pipeline is the row of programs that a mode file names, connected stdout to stdin, each kept
running and flushing its output at every NUL character. A text goes in followed by NUL, a
formatting block that names a fresh nonce, and NUL; its translation is what comes out before
that nonce, so that a stray NUL from a stage cannot cut a reply short. The programs of one
pipeline share a process group of their own, so that stopping the pipeline stops every one of
them, and each dies with the service.
"""

import asyncio
import contextlib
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

DEFORMATTER = 'apertium-deshtml'
REFORMATTER = 'apertium-rehtml-noent'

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


def run_filter(program, data):
    """Runs a format filter (deformatter, reformatter) over bytes."""
    result = subprocess.run([program], input=data, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, check=False)
    if result.returncode != 0:
        raise ProcessFailure('%s failed with exit code %d' % (program, result.returncode))
    return result.stdout


class EnginePipeline:
    """One running pipeline."""

    def __init__(self, name, commands, stderr=subprocess.DEVNULL):
        self.name = name
        self.processes = []
        self.users = 0
        self.served = 0
        self.last_usage = time.time()
        self._lock = asyncio.Lock()
        try:
            for i, args in enumerate(commands):
                first = i == 0
                last = i == len(commands) - 1
                previous = None if first else self.processes[-1]
                process = tornado.process.Subprocess(
                    args,
                    stdin=tornado.process.Subprocess.STREAM if first else previous.stdout,
                    stdout=tornado.process.Subprocess.STREAM if last else subprocess.PIPE,
                    stderr=stderr,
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

    def alive(self):
        return bool(self.processes) and all(p.proc.poll() is None for p in self.processes)

    @contextlib.contextmanager
    def _use(self):
        self.users += 1
        try:
            yield
        finally:
            self.users -= 1
            self.last_usage = time.time()

    async def translate(self, html, timeout):
        """The engine's output stream for an HTML text, marks and formatting still in it.

        Raises asyncio.TimeoutError, tornado.iostream.StreamClosedError or ProcessFailure."""
        with self._use():
            async with self._lock:
                if not self.processes:
                    raise ProcessFailure('the %s pipeline has been stopped' % self.name)
                stream = run_filter(DEFORMATTER, html.encode('utf-8'))
                nonce = ('[/NONCE:%s]' % secrets.token_hex(8)).encode('ascii')
                end = nonce + b'\0'
                # The write is not awaited alone: a long text fills the pipes, and only
                # reading the other end lets it through.
                written = self.processes[0].stdin.write(stream + b'\0' + end)
                output = await asyncio.wait_for(
                    asyncio.gather(written, self.processes[-1].stdout.read_until(end)), timeout)
                self.served += 1
                return output[1][:-len(end)].replace(b'\0', b'').decode('utf-8')

    def close(self):
        """Stops every program of the pipeline and reaps them."""
        if not self.processes:
            return
        try:
            os.killpg(self.processes[0].pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        for process in self.processes:
            for stream in (process.stdin, process.stdout):
                if isinstance(stream, tornado.iostream.BaseIOStream):
                    stream.close()
            try:
                process.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                logging.warning('a program of the %s pipeline did not stop', self.name)
        self.processes = []


def reformat(stream):
    """Turns an engine output stream back into HTML."""
    return run_filter(REFORMATTER, stream.encode('utf-8')).decode('utf-8')


class Engine:
    """The running pipelines of the offered modes, one per mode at most.

    A text may take timeout seconds; the first text of a pipeline may take startup_seconds more,
    since the programs load their dictionaries first (seconds on a busy machine)."""

    def __init__(self, modes, timeout=20, idle_seconds=300, stderr=subprocess.DEVNULL,
                 startup_seconds=60):
        self._modes = dict(modes)  # name -> mode file
        self._timeout = timeout
        self._startup_seconds = startup_seconds
        self._idle_seconds = idle_seconds
        self._stderr = stderr
        self._pipelines = {}  # name -> EnginePipeline

    @property
    def mode_names(self):
        return sorted(self._modes)

    def running(self):
        """Names of the modes whose pipeline runs."""
        return sorted(self._pipelines)

    def pids(self):
        return [pid for p in self._pipelines.values() for pid in p.pids]

    async def translate(self, lines, route):
        """Translates lines of plain text through the modes of a route, one after the other."""
        html = textcodec.engine_html(lines)
        for mode in route:
            html = await self._translate_once(html, mode.name)
        translated = textcodec.engine_lines(html)
        if len(translated) != len(lines):
            return translated
        return [textcodec.match_spacing(source, line) for source, line in zip(lines, translated)]

    async def _translate_once(self, html, name):
        pipeline = self._pipeline(name)
        timeout = self._timeout + (0 if pipeline.served else self._startup_seconds)
        try:
            stream = await pipeline.translate(html, timeout)
            return reformat(textcodec.strip_engine_marks(stream))
        except asyncio.TimeoutError:
            self._discard(name, pipeline)
            raise EngineError(503, 'the %s translation engine did not answer within %d seconds'
                              % (name, timeout))
        except (tornado.iostream.StreamClosedError, ProcessFailure, OSError,
                UnicodeDecodeError) as e:
            self._discard(name, pipeline)
            logging.warning('the %s pipeline failed: %s', name, e)
            raise EngineError(503, 'the %s translation engine failed' % name)

    def _pipeline(self, name):
        pipeline = self._pipelines.get(name)
        if pipeline is not None and not pipeline.alive():
            logging.info('the %s pipeline has stopped; starting it again', name)
            self._discard(name, pipeline)
            pipeline = None
        if pipeline is None:
            try:
                commands = pipeline_commands(self._modes[name])
                pipeline = EnginePipeline(name, commands, self._stderr)
            except OSError as e:
                raise EngineError(503, 'the %s translation engine cannot start: %s'
                                  % (name, e.strerror or e))
            logging.info('started the %s pipeline', name)
            self._pipelines[name] = pipeline
        return pipeline

    def _discard(self, name, pipeline):
        if self._pipelines.get(name) is pipeline:
            del self._pipelines[name]
        pipeline.close()

    def release_idle(self, now=None):
        """Stops the pipelines that nobody has used for the idle time."""
        if self._idle_seconds <= 0:
            return
        now = time.time() if now is None else now
        for name, pipeline in list(self._pipelines.items()):
            if pipeline.users == 0 and now - pipeline.last_usage >= self._idle_seconds:
                logging.info('stopping the idle %s pipeline', name)
                self._discard(name, pipeline)

    def close(self):
        for name, pipeline in list(self._pipelines.items()):
            self._discard(name, pipeline)
