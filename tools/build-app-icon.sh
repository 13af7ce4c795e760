#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the application icon (a white "L" with a small speech mark on a blue rounded square) into
# resources/icons/lexorant-<size>.png. Needs ImageMagick and fonts-noto-core; rerun after changes.
set -euo pipefail
cd "$(dirname "$0")/.."
font=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
mkdir -p resources/icons
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
convert -size 256x256 xc:none \
    -fill '#1f5fbf' -draw 'roundrectangle 8,8 247,247 48,48' \
    -fill white -font "$font" -pointsize 200 -gravity center -annotate -18+4 'L' \
    -fill '#ffb020' -draw 'roundrectangle 150,40 226,100 18,18' \
    -draw 'polygon 166,96 186,96 160,122' \
    "$big"
for size in 16 22 24 32 48 64 128 256; do
    convert "$big" -resize ${size}x${size} -strip "resources/icons/lexorant-$size.png"
done
