#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the benchmarks need on top of the project's packages. Debian's apertium-apy enables
# a system service that listens on every network interface; the benchmark runs its own APy on
# 127.0.0.1 (bench/apy_loopback.py), so that service is stopped and disabled again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../tools/install-deps.sh" "$here/packages.txt"
if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]] &&
    systemctl list-unit-files apertium-apy.service >/dev/null 2>&1; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" systemctl disable --now apertium-apy.service >/dev/null 2>&1 || true
fi
