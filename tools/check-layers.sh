#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the lower folders never reach up into the application: no file under core/,
# translate/, services/, panes/ or languages/ includes anything under app/. Prints each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]app/' core translate services panes languages; then
    echo "check-layers: the files above include app/ from a lower folder" >&2
    exit 1
fi
