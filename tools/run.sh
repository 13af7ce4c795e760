#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens Lexorant from a build folder. Usage: tools/run.sh BUILD_DIR PORT
# Unless something already answers on 127.0.0.1:PORT, the local translation service is started
# first and stopped again when Lexorant ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
port=${2:-2738}

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if ! answers; then
    /usr/bin/python3 "$here/../service/server.py" --port "$port" &
    service=$!
    trap 'kill -TERM "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
    for _ in $(seq 150); do
        answers && break
        if ! kill -0 "$service" 2>/dev/null; then
            echo "run.sh: the translation service did not start; Lexorant opens without it" >&2
            break
        fi
        sleep 0.1
    done
fi
# The program asks the endpoint of its settings; a port other than the usual one is passed on.
options=()
[[ $port == 2738 ]] || options=(--endpoint "http://127.0.0.1:$port")
"$build/app/lexorant" "${options[@]}"
