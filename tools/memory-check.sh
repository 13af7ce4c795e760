#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the memory test (a thousand translations through the main window, then thirty windows
# created and destroyed) under heaptrack and prints its heap figures: peak, what was still
# allocated at the end, and the leaks heaptrack saw. Usage: tools/memory-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v heaptrack >/dev/null || { echo "heaptrack is not installed" >&2; exit 1; }
cmake --build "$build" --target tst_memory -j "${JOBS:-2}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen heaptrack -o "$out/memory" "$build/tests/reliability/tst_memory" |
    grep -E 'QINFO|Totals'
heaptrack_print -f "$out"/memory.* --print-peaks 0 --print-allocators 0 --print-temporary 0 \
    --print-leaks 1 2>/dev/null | grep -E '^(total runtime|calls to allocation|temporary memory|peak heap|peak RSS|total memory leaked)' ||
    true
