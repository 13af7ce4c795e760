#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens Lexorant from a build folder. Usage: tools/run.sh BUILD_DIR PORT
set -euo pipefail
build=${1:-build}
port=${2:-2738}
exec "$build/app/lexorant"
