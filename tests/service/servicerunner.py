# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real translation service for a test and stops it again."""

import ctypes
import os
import re
import resource
import select
import signal
import subprocess
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get('LEXORANT_SOURCE_DIR',
                            os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..')))
SERVER = os.path.join(SOURCE_DIR, 'service', 'server.py')
PYTHON = '/usr/bin/python3'

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _stop_with_the_test(descriptors=None):
    # Should the test die, the service stops too instead of running on unseen.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    if descriptors:
        resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))


def children_of(pid):
    """Every process below pid, from /proc."""
    parents = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces.
        fields = stat[stat.rindex(')') + 2:].split()
        parents.setdefault(int(fields[1]), []).append(int(entry))
    found = []
    pending = [pid]
    while pending:
        for child in parents.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def alive(pid):
    try:
        with open('/proc/%d/stat' % pid) as f:
            state = f.read().rsplit(')', 1)[1].split()[0]
        return state != 'Z'
    except OSError:
        return False


def wait_until(condition, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class RunningService:
    """The service on a free loopback port, with its log kept for failure messages."""

    def __init__(self, *arguments, descriptors=None):
        """descriptors: the most file descriptors the service may hold open."""
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([PYTHON, SERVER, '--port', '0'] + list(arguments),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=self.log,
                                        preexec_fn=lambda: _stop_with_the_test(descriptors))
        ready, _, _ = select.select([self.process.stdout], [], [], 60)
        line = self.process.stdout.readline().decode('utf-8') if ready else ''
        match = re.search(r'http://127\.0\.0\.1:(\d+)', line)
        if not match:
            self.stop(signal.SIGKILL)
            raise RuntimeError('the service did not start: %r\n%s' % (line, self.log_text()))
        self.port = int(match.group(1))
        self.endpoint = 'http://127.0.0.1:%d' % self.port

    @property
    def pid(self):
        return self.process.pid

    def children(self):
        return children_of(self.pid)

    def log_text(self):
        if self.log.closed:
            return self._last_log
        self.log.seek(0)
        return self.log.read().decode('utf-8', 'replace')

    def stop(self, signum=signal.SIGTERM, timeout=15):
        """Sends signum and gives the exit status (None when it did not end in time)."""
        if self.process.poll() is None:
            self.process.send_signal(signum)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.process.stdout.close()
            self._last_log = self.log_text()
            self.log.close()



class SharedServiceTest(unittest.TestCase):
    """Tests that share one real service, started once for their class (without the idle
    stop, so that its pipelines stay warm between the tests)."""

    @classmethod
    def setUpClass(cls):
        cls.service = RunningService('--idle-seconds', '0')

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
