# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program: `cmake --install` into a temporary prefix, then the files it put there
and the program run from there (never the build tree's), each in a session of its own."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from desktop_session import (Session, answers, children_command_lines, free_port, guards,
                             wait_for)

BUILD = os.environ["LEXORANT_BUILD_DIR"]
PREFIX = None


def setUpModule():
    global PREFIX
    PREFIX = tempfile.mkdtemp(prefix="lexorant-prefix-")
    subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], check=True,
                   stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(PREFIX, ignore_errors=True)


def installed(*parts):
    return os.path.join(PREFIX, *parts)


class InstalledFiles(unittest.TestCase):
    def test_files_are_in_place_and_validators_are_clean(self):
        desktop = installed("share/applications/org.tavrel.Lexorant.desktop")
        metainfo = installed("share/metainfo/org.tavrel.Lexorant.metainfo.xml")
        for tool in (["desktop-file-validate", desktop],
                     ["appstreamcli", "validate", "--no-net", "--pedantic", metainfo]):
            result = subprocess.run(tool, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            if tool[0] == "desktop-file-validate":
                self.assertEqual(result.stdout + result.stderr, "")
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            icon = installed(f"share/icons/hicolor/{size}x{size}/apps/org.tavrel.Lexorant.png")
            with open(icon, "rb") as handle:
                header = handle.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(int.from_bytes(header[16:20], "big"), size)
        self.assertTrue(os.access(installed("bin/lexorant"), os.X_OK))
        for name in ("server.py", "engine.py", "pairs.txt"):
            self.assertTrue(os.path.isfile(installed("share/lexorant/service", name)), name)

    def test_man_page_renders_without_warnings(self):
        result = subprocess.run(["man", "--warnings", "-l", installed("share/man/man1/lexorant.1")],
                                capture_output=True, text=True, env={**os.environ,
                                "MANPAGER": "cat", "MANWIDTH": "80", "LANG": "C.UTF-8"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertIn("--translate", result.stdout)

    def test_bash_completion_offers_options_and_languages(self):
        script = installed("share/bash-completion/completions/lexorant")
        for words, expected in ((["lexorant", "--tr"], ["--translate", "--tray"]),
                                (["lexorant", "--translate", "--to", "z"], ["zh-CN", "zh-TW"])):
            line = " ".join(words)
            result = subprocess.run(
                ["bash", "-c", f'source "{script}"; COMP_WORDS=({line}); '
                 f'COMP_CWORD={len(words) - 1}; _lexorant; printf "%s\\n" "${{COMPREPLY[@]}}"'],
                capture_output=True, text=True)
            self.assertEqual(result.stderr, "")
            self.assertEqual(sorted(result.stdout.split()), expected)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.session = Session(installed("bin/lexorant"), display=False, bus=False)

    def tearDown(self):
        self.session.stop()

    def test_version_and_help(self):
        result = self.session.run("--version")
        self.assertEqual((result.returncode, result.stdout), (0, "Lexorant 2.0\n"))
        result = self.session.run("--help")
        self.assertEqual(result.returncode, 0)
        for option in ("--translate", "--from", "--to", "--toggle", "--new-instance"):
            self.assertIn(option, result.stdout)
        self.assertNotIn("--run-service", result.stdout)

    def test_translate_starts_the_installed_service_which_stops_when_idle(self):
        session = self.session
        result = session.run("--translate", "--from", "en", "--to", "es", stdin="Good morning\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "Buenos días\n")
        self.assertTrue(answers(session.port))
        # It is the installed copy of the service, not the source tree's.
        [guard] = guards(session.port)
        services = [line for line in children_command_lines(guard) if "--port" in line]
        self.assertEqual(len(services), 1)
        self.assertEqual(services[0][1], installed("share/lexorant/service/server.py"))
        # Arguments instead of standard input; the languages of the settings (en to es).
        result = session.run("--translate", "Good", "morning")
        self.assertEqual((result.returncode, result.stdout), (0, "Buenos días\n"))
        self.assertEqual(guards(session.port), [guard])
        wait_for(lambda: not answers(session.port) and not guards(session.port), 15,
                 "the idle service did not stop")

    def test_translate_keeps_line_breaks_and_typed_characters(self):
        # Lexorant's own service takes plain text: what looks like a tag or an entity is text,
        # and every line of the input is a line of the translation.
        session = self.session
        cases = [
            ("Good morning\nThank you very much\n", ["Buenos días", "Muchas gracias"]),
            ("Use the <br> tag here\nBug #39; is fixed\n", None),
            ("Good morning\n\nThank you very much\n", ["Buenos días", "", "Muchas gracias"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                result = session.run("--translate", "--from", "en", "--to", "es", stdin=text)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.split("\n")
                self.assertEqual(lines[-1], "", result.stdout)
                lines = lines[:-1]
                if expected is not None:
                    self.assertEqual(lines, expected)
                    continue
                self.assertEqual(len(lines), 2, result.stdout)
                self.assertIn("<br>", lines[0])
                self.assertIn("#39;", lines[1])
                self.assertNotIn("'", result.stdout)
                self.assertNotIn("\r", result.stdout)

    def test_a_pair_nothing_covers_names_what_it_needs(self):
        # English to Japanese: no offline pair, and no online service switched on.
        result = self.session.run("--translate", "--from", "en", "--to", "ja", "Good morning")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr.splitlines()[0],
                         "lexorant: English \u2192 Japanese needs an online service: "
                         "Options > Translation services")
        # Nothing was asked of the local service either.
        self.assertFalse(guards(self.session.port))

    def test_two_copies_starting_at_once_share_one_service(self):
        session = self.session
        runs = [subprocess.Popen([session.program, "--translate", "--from", "en", "--to", "es",
                                  text], env=session.env, stdout=subprocess.PIPE, text=True)
                for text in ("Good morning", "Thank you very much")]
        outputs = [run.communicate(timeout=120)[0] for run in runs]
        self.assertEqual([run.returncode for run in runs], [0, 0])
        self.assertEqual(outputs, ["Buenos días\n", "Muchas gracias\n"])
        self.assertEqual(len(guards(session.port)), 1)

    def test_errors_give_a_message_and_their_exit_status(self):
        session = self.session
        failing = os.path.join(session.home, "failing_service.py")
        with open(failing, "w") as handle:
            handle.write("import sys\nprint('apertium-eng-spa is not installed', file=sys.stderr)\n"
                         "sys.exit(1)\n")
        closed = free_port()
        cases = [
            ("unknown language", ["--from", "xx", "hello"], {}, 2,
             "lexorant: unknown language code 'xx'"),
            ("nothing to translate", [], {}, 2, "lexorant: nothing to translate"),
            ("unreachable endpoint", ["--endpoint", f"http://127.0.0.1:{closed}", "hello"], {}, 1,
             f"lexorant: translation failed: could not connect to 127.0.0.1:{closed}"),
            ("no service, start switched off", ["hello"], {"LEXORANT_SERVICE_ON_DEMAND": "0"}, 1,
             f"lexorant: translation failed: could not connect to 127.0.0.1:{session.port}"),
            ("service that cannot start", ["hello"], {"LEXORANT_SERVICE_PROGRAM": failing}, 3,
             "lexorant: the local translation service could not start: "
             "apertium-eng-spa is not installed"),
            ("unknown option", ["--frm", "en"], {}, 2, "lexorant: Unknown option 'frm'."),
        ]
        for name, args, env, status, message in cases:
            with self.subTest(name):
                started = time.monotonic()
                result = session.run("--translate", *args, env=env, timeout=60)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines()[0], message)
                self.assertLess(time.monotonic() - started, 30)
        self.assertFalse(guards(session.port))


class Window(unittest.TestCase):
    def start_session(self, bus):
        session = Session(installed("bin/lexorant"), bus=bus)
        self.addCleanup(session.stop)
        return session

    def test_window_translates_through_the_service_it_started_and_shares(self):
        session = self.start_session(bus=True)
        window = session.start()
        session.wait_for_window()
        wait_for(lambda: answers(session.port), 30, "the window started no service")
        self.assertEqual(session.translate_in_window("Good morning"), "Buenos días")
        # A command-line copy uses the same service while the window runs; the service outlives
        # its idle time while the window is open, and stops once the window is gone.
        [guard] = guards(session.port)
        result = session.run("--translate", "--from", "en", "--to", "es", "Thank you very much")
        self.assertEqual((result.returncode, result.stdout), (0, "Muchas gracias\n"))
        self.assertEqual(guards(session.port), [guard])
        time.sleep(5)
        self.assertTrue(answers(session.port))
        window.terminate()
        self.assertEqual(window.wait(20), 0)
        wait_for(lambda: not answers(session.port) and not guards(session.port), 15,
                 "the service did not stop once no copy used it")

    def test_a_start_with_tray_waits_in_the_notification_area(self):
        # As the autostart entry starts it: the tray icon shows and the window does not, not
        # even for a moment; a second start brings the window.
        session = self.start_session(bus=True)
        session.start_tray_host()
        session.start("--tray", env={"LEXORANT_SERVICE_ON_DEMAND": "0"})
        seen = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not session.tray_icons():
            seen += session.windows()
            time.sleep(0.05)
        self.assertTrue(session.tray_icons(), "no tray icon came")
        time.sleep(1)
        self.assertEqual(seen + session.windows(), [])
        result = session.run(timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        session.wait_for_window()
        wait_for(lambda: not session.tray_icons(), 10, "the tray icon stayed")

    def test_a_service_gone_while_the_window_is_open_is_started_again(self):
        session = self.start_session(bus=True)
        session.start()
        session.wait_for_window()
        wait_for(lambda: answers(session.port), 30, "the window started no service")
        # The window has seen it answer once it lets go of the start lock.
        start_lock = os.path.join(session.env["XDG_RUNTIME_DIR"], "lexorant",
                                  f"service-{session.port}.start")

        def start_finished():
            with open(start_lock) as handle:
                try:
                    fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    return True
                except BlockingIOError:
                    return False

        wait_for(start_finished, 30, "the window did not finish starting the service")
        [guard] = guards(session.port)
        os.kill(guard, signal.SIGTERM)
        wait_for(lambda: not answers(session.port), 10, "the service did not stop")
        # The translation fails for want of a service, which the window then starts again.
        self.assertEqual(session.translate_in_window("Good morning", seconds=5), "")
        wait_for(lambda: answers(session.port), 60, "the service was not started again")
        self.assertNotEqual(guards(session.port), [guard])

    def check_second_start(self, session):
        first = session.start(env={"LEXORANT_SERVICE_ON_DEMAND": "0"})
        session.wait_for_window()
        self.assertEqual(len(session.windows()), 1)
        # --toggle hides the running window, a second one shows it again; a plain second start
        # brings it back from the tray. None of them opens a window of its own.
        for args, visible in ((["--toggle"], False), (["--toggle"], True), (["--toggle"], False),
                              ([], True)):
            result = session.run(*args, timeout=30)
            self.assertEqual(result.returncode, 0, result.stderr)
            session.wait_for_window(visible)
        self.assertEqual(len(session.windows()), 1)
        self.assertIsNone(first.poll())
        # --new-instance opts out.
        second = session.start("--new-instance", env={"LEXORANT_SERVICE_ON_DEMAND": "0"})
        wait_for(lambda: len(session.windows()) == 2, 20, "--new-instance opened no window")
        second.terminate()
        self.assertEqual(second.wait(20), 0)

    def test_second_start_reaches_the_first_over_the_session_bus(self):
        session = self.start_session(bus=True)
        self.check_second_start(session)
        owner = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.tavrel.Lexorant"],
            capture_output=True, text=True, env=session.env)
        self.assertIn("boolean true", owner.stdout)
        self.assertFalse(os.path.exists(
            os.path.join(session.env["XDG_RUNTIME_DIR"], "lexorant", "instance")))

    def test_second_start_reaches_the_first_over_the_local_socket(self):
        session = self.start_session(bus=False)
        self.check_second_start(session)
        self.assertTrue(os.path.exists(
            os.path.join(session.env["XDG_RUNTIME_DIR"], "lexorant", "instance")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
