#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks (or with --fix, applies) the project's clang-format style on every C++ file in git.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
[[ ${#files[@]} -eq 0 ]] && exit 0
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
fi
