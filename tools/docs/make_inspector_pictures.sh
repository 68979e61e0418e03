#!/usr/bin/env bash
# Remakes the pictures of the inspector's section of emulator/README.md in docs/inspector/, with
# the inspector itself: the demo runs headless on libnovixemu.so through the screen tour
# (tests/screens/screen_tour.txt) with NOVIXEMU_INSPECT_CAPTURE=1, and `novixemu inspect` makes
# every picture from the captures of three of its frames.
#
#   tools/docs/make_inspector_pictures.sh     builds what it needs in build/default, remakes
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target screen_program novixemu_tool
tool=./build/default/tools/novixemu/novixemu
frame_of() {
    awk -v name="$1" '$1 !~ /^#/ && $2 == name { print $1 }' tests/screens/screen_tour_pictures.txt
}
title=$(frame_of title) x130=$(frame_of gauges_x130) x240=$(frame_of gauges_x240)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NOVIXEMU_FRONTEND=headless NOVIXEMU_STATS=0 NOVIXEMU_TOUCH=tests/screens/screen_tour.txt \
    NOVIXEMU_CAPTURE="$work" NOVIXEMU_CAPTURE_FRAMES="$title,$x130,$x240" \
    NOVIXEMU_INSPECT_CAPTURE=1 ./build/default/tests/screens/screen_program
capture() { printf '%s/frame-%06d.vcap' "$work" "$1"; }
out=docs/inspector
mkdir -p "$out"

# The left needle: the word that last wrote a pixel on it, and the panel after that word.
word=$("$tool" inspect "$(capture "$x130")" --pixel 84,110 | sed -n 's/^last written by word //p')
"$tool" inspect "$(capture "$x130")" --after "$word" --png "$out/panel-after-needle.png" >/dev/null
# The bitmaps the gauges draw (the digit font's cells) and the memory they come from; the
# built-in font's cells the title screen draws; the title screen's tag buffer; what changed from one gauges frame to the next.
"$tool" inspect "$(capture "$x130")" --bitmaps "$work/bitmaps" --zoom 2 >/dev/null
cp "$work"/bitmaps/handle-13-*.png "$out/digit-font-cells.png"
cp "$work"/bitmaps/memory.png "$out/memory-map.png"
"$tool" inspect "$(capture "$title")" --bitmaps "$work/title-bitmaps" --zoom 3 >/dev/null
cp "$work"/title-bitmaps/handle-26-*.png "$out/font-26-cells.png"
"$tool" inspect "$(capture "$title")" --tags "$out/tags-title.png" >/dev/null
"$tool" inspect "$(capture "$x130")" --diff "$(capture "$x240")" --png "$out/diff-gauges.png" \
    >/dev/null
echo "make_inspector_pictures: wrote $(ls "$out" | tr '\n' ' ')"
