#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds resources/images/NN.png, the 70 pictures of 16 x 16 pixels of the image list, from
# Debian's famfamfam-silk (icons) and famfamfam-flag-png (flags, 16 x 11, centred on a
# transparent 16 x 16 canvas). Needs those two packages and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
silk=/usr/share/icons/silk/16x16
flags=/usr/share/flags/countries/16x11
out=resources/images
mkdir -p "$out"

# Picture number, then the Silk icon it shows.
icons=(
    0 world          # website
    1 folder_page    # open
    2 disk           # save
    3 page_white     # clear
    4 cut
    5 page_white_copy
    6 paste_plain
    7 arrow_undo
    8 font
    9 printer
    10 arrow_switch  # swap the languages
    11 door_out      # exit
    12 information   # about
    13 page_go       # translate
    14 comments      # languages
    15 keyboard_add
    16 keyboard      # set hotkey
    17 world_edit    # user interface
)
# Picture number, then the country flag it shows (the language that uses it in the comment).
flagmap=(
    18 za  19 sa  20 ke  21 al  22 bg  23 by  24 cn  25 catalonia  26 cz  27 de
    28 dk  29 ee  30 es  31 fi  32 fr  33 es  34 gr  35 hr  36 hu  37 id
    38 it  39 il  40 in  41 ir  42 is  43 ie  44 jp  45 kr  46 lt  47 lv
    48 mk  49 mt  50 my  51 nl  52 no  53 ph  54 pl  55 pt  56 ro  57 rs
    58 ru  59 se  60 si  61 sk  62 th  63 tr  64 tw  65 ua  66 il  67 gb
    68 vn  69 wales
)
# af za, ar sa, sw ke, sq al, bg, be by, zh-CN cn, ca catalonia, cs cz, de, da dk, et ee, es,
# fi, fr, gl es (no Galician flag in the set), el gr, hr, hu, id, it, iw il, hi in, fa ir, is,
# ga ie, ja jp, ko kr, lt, lv, mk, mt, ms my, nl, no, 53 ph (unused), pl, pt, ro, sr rs, ru,
# sv se, sl si, sk, th, tr, zh-TW tw, uk ua, yi il, en gb, vi vn, cy wales.

png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out/$n.png"; }

for ((i = 0; i < ${#icons[@]}; i += 2)); do
    n=$(printf '%02d' "${icons[i]}")
    png "$silk/${icons[i + 1]}.png"
done
for ((i = 0; i < ${#flagmap[@]}; i += 2)); do
    n=$(printf '%02d' "${flagmap[i]}")
    png "$flags/${flagmap[i + 1]}.png" -background none -gravity center -extent 16x16
done
ls "$out"/*.png | wc -l

# The Listen buttons' pictures: read aloud, and stop reading.
n=listen out=resources/speech png "$silk/sound.png"
n=stop out=resources/speech png "$silk/control_stop_blue.png"
