#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the clean root of package-test.sh, as a person would use the installed package:
# the command line translates standard input, and the program started from its desktop entry's
# Exec line under Xvfb translates typed English into Spanish through the service it starts
# itself, which ends once the program is gone and its idle time is over.
set -euo pipefail
export HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime DISPLAY=:65
export LEXORANT_SERVICE_IDLE_SECONDS=2
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
fail() { echo "package-session: $*" >&2; exit 1; }
answers() { (exec 3<>/dev/tcp/127.0.0.1/2738) 2>/dev/null; }
wait_for() {
    local what=$1 tries=$2
    shift 2
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.2; done
    fail "$what"
}

answers && fail "something answers on 127.0.0.1:2738 before the program ran"
out=$(echo 'Good morning' | lexorant --translate --from en --to es) || fail "--translate failed"
[[ $out == "Buenos días" ]] || fail "--translate printed '$out'"
echo "package-session: echo 'Good morning' | lexorant --translate --from en --to es -> $out"
answers || fail "no service runs after --translate"
wait_for "the idle service did not stop" 100 eval '! answers'

mkdir -p "$HOME/.config/Tavrel"
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\SOFTWARE\Tavrel\Lexorant\CurrentVersion]' \
    '"UiLang"=dword:00000001' '"FromLang"=dword:00000001' '"ToLang"=dword:00000003' \
    '"Hotkey"="Ctrl+O"' >"$HOME/.config/Tavrel/Lexorant.reg"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for "Xvfb did not start" 100 xdpyinfo >/dev/null 2>&1
openbox >/dev/null 2>&1 &
pids+=($!)
wait_for "openbox did not start" 100 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

entry=/usr/share/applications/org.tavrel.Lexorant.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -1)
echo "package-session: starting '$exec_line' from $entry"
$exec_line 2>"$XDG_RUNTIME_DIR/window.log" &
window_pid=$!
pids+=("$window_pid")
wait_for "the window did not appear" 150 xdotool search --onlyvisible --name '^Lexorant$'
wait_for "the window started no service" 150 answers
window=$(xdotool search --onlyvisible --name '^Lexorant$' | head -1)
geometry=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
width=$(sed -n 's/.*Width: *//p' <<<"$geometry")
height=$(sed -n 's/.*Height: *//p' <<<"$geometry")
click() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; }

click $((width / 2)) $((height / 4))
xdotool type --delay 10 'Good morning'
click $((width - 50)) $((height - 17))
result=
for _ in $(seq 60); do
    sleep 0.5
    click $((width / 2)) $((height * 3 / 4))
    xdotool key ctrl+a ctrl+c
    sleep 0.2
    result=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ -n $result && $result != Translat* ]] && break
done
xwd -root -silent >/tmp/package-window.xwd || true
[[ $result == "Buenos días" ]] || fail "the window translated into '$result'"
echo "package-session: the window translated 'Good morning' into '$result'"

kill -TERM "$window_pid"
wait "$window_pid" || fail "the program ended with status $?"
wait_for "the service did not stop once the program was gone" 100 eval '! answers'
echo "package-session: the service stopped once the program had ended"
