# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Helpers for the tests of the installed program: a private X server, a private session bus,
a home of its own and the program's processes, all stopped again by stop()."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SETTINGS = """Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\SOFTWARE\\Tavrel\\Lexorant\\CurrentVersion]
"UiLang"=dword:00000001
"FromLang"=dword:{from_lang:08x}
"ToLang"=dword:{to_lang:08x}
"Hotkey"="Ctrl+O"
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.3):
            return True
    except OSError:
        return False


def wait_for(condition, seconds, message):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(message)


def guards(port):
    """The pids of the service guards of this port (lexorant --run-service)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as handle:
                words = handle.read().split(b"\0")
        except OSError:
            continue
        if b"--run-service" in words and str(port).encode() in words:
            found.append(int(entry))
    return found


def children_command_lines(pid):
    """Command lines of the direct children of pid."""
    lines = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as handle:
                parent = int(handle.read().rsplit(")", 1)[1].split()[1])
            if parent != pid:
                continue
            with open(f"/proc/{entry}/cmdline", "rb") as handle:
                lines.append([w.decode() for w in handle.read().split(b"\0") if w])
        except (OSError, ValueError, IndexError):
            continue
    return lines


class Session:
    """One user's desktop session for the program under test."""

    def __init__(self, program, display=True, bus=True, from_lang=1, to_lang=3):
        self.program = program
        self.home = tempfile.mkdtemp(prefix="lexorant-session-")
        self.processes = []
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("DBUS_", "LEXORANT_", "XDG_", "WAYLAND_", "QT_"))}
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "LEXORANT_SERVICE_PORT": str(free_port()),
            "LEXORANT_SERVICE_IDLE_SECONDS": "3",
            "LANG": "C.UTF-8",
        })
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "Tavrel")
        os.makedirs(settings)
        with open(os.path.join(settings, "Lexorant.reg"), "w") as handle:
            handle.write(SETTINGS.format(from_lang=from_lang, to_lang=to_lang))
        self.xvfb = self.bus = self.window_manager = self.tray_host = None
        if display:
            read, write = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as handle:
                self.env["DISPLAY"] = ":" + handle.readline().strip()
            self.window_manager = subprocess.Popen(["openbox"], env=self.env,
                                                   stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)

            def managed():
                probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                       capture_output=True, text=True, env=self.env)
                return "window id" in probe.stdout

            # A window mapped while the window manager starts may stay unmapped.
            wait_for(managed, 20, "the window manager did not start")
        if bus:
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, text=True, env=self.env)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()

    @property
    def port(self):
        return int(self.env["LEXORANT_SERVICE_PORT"])

    def run(self, *args, stdin="", env=None, timeout=120):
        return subprocess.run([self.program, *args], input=stdin, capture_output=True,
                              text=True, env={**self.env, **(env or {})}, timeout=timeout)

    def start(self, *args, env=None):
        process = subprocess.Popen([self.program, *args], env={**self.env, **(env or {})},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.processes.append(process)
        return process

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                                env=self.env, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {args} failed: {result.stderr}")
        return result.stdout.split()

    def start_tray_host(self):
        """A notification area (trayer) at the bottom of the screen."""
        self.tray_host = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--widthtype", "pixel", "--width", "120"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.xdotool("search", "--onlyvisible", "--class", "trayer",
                                      check=False), 20, "the notification area did not come")

    def tray_icons(self):
        """The program's visible windows that are not its main window: its tray icons."""
        shown = set(self.xdotool("search", "--onlyvisible", "--class", "lexorant", check=False))
        return sorted(shown - set(self.windows()))

    def windows(self, visible_only=True):
        args = ["search"] + (["--onlyvisible"] if visible_only else []) + ["--name", "^Lexorant$"]
        return self.xdotool(*args, check=False)

    def wait_for_window(self, visible=True, seconds=20):
        wait_for(lambda: bool(self.windows()) == visible, seconds,
                 "the window did not " + ("appear" if visible else "disappear"))

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                              text=True, env=self.env, timeout=10).stdout

    def translate_in_window(self, text, seconds=60):
        """Types text into the source pane, presses Translate and gives the translation pane's
        text, read back through the clipboard."""
        window = self.windows()[0]
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                              env=self.env, timeout=10).stdout
        shape = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            shape[key] = value.strip()
        left, top = int(shape["Absolute upper-left X"]), int(shape["Absolute upper-left Y"])
        width, height = int(shape["Width"]), int(shape["Height"])

        def click(x, y):
            self.xdotool("mousemove", str(left + x), str(top + y), "click", "1")

        click(width // 2, height // 4)
        self.xdotool("type", "--delay", "10", text)
        click(width - 50, height - 17)
        result = ""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.5)
            click(width // 2, height * 3 // 4)
            self.xdotool("key", "ctrl+a", "ctrl+c")
            time.sleep(0.3)
            result = self.clipboard().strip()
            if result and result != text and not result.startswith("Translat"):
                return result
        return result

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            if process.stderr:
                process.stderr.close()
        for pid in guards(self.port):
            os.kill(pid, signal.SIGTERM)
        for helper in (self.bus, self.tray_host, self.window_manager, self.xvfb):
            if helper:
                helper.terminate()
                helper.wait(10)
                if helper.stdout:
                    helper.stdout.close()
        shutil.rmtree(self.home, ignore_errors=True)
