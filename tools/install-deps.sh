#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian/Ubuntu packages listed in tools/*-packages.txt that are not installed yet.
# Runs apt-get through sudo when not root. Does nothing when everything is present.
# Package lists given as arguments are installed too (make bench adds its own list this way).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

wanted=$(cat "$here"/*-packages.txt "$@" | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
missing=()
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    # Pending triggers (e.g. libc-bin's ldconfig after another install) still mean installed.
    case "$status" in
        "install ok installed" | "install ok triggers-pending" | "install ok triggers-awaited") ;;
        *) missing+=("$pkg") ;;
    esac
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
