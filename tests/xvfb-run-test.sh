#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program under a private Xvfb server (own display number, own auth file).
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
