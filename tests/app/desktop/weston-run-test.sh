#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program on Qt's Wayland platform under a headless weston of its own.
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=lexorant-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
weston=$!
trap 'kill "$weston" 2>/dev/null || true; wait "$weston" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
    [[ -S $runtime/$socket ]] && break
    kill -0 "$weston" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
    sleep 0.1
done
[[ -S $runtime/$socket ]] || { echo "weston did not start" >&2; exit 1; }
unset DISPLAY
# Qt's Wayland platform plugin and libwayland-client leave a few hundred bytes at exit; the
# window's own code is leak-checked on the other platforms, so the leak check is off here.
[[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
