#!/usr/bin/env bash
# Remakes the README's pictures in docs/ from the demo itself: the program runs headless on
# libnovixemu.so through the screen tour (tests/screens/screen_tour.txt), the emulator captures
# the frames its capture lines name, and tools/picture_strip composes them into docs/screens.png; then the demo
# plays through with the autopilot while the emulator records docs/autopilot.gif.
#
#   tools/docs/make_pictures.sh                  builds what it needs in build/default, remakes
#   tools/docs/make_pictures.sh --check STRIPPER composes the strip from the reviewed pictures in
#                                                tests/screens/ref_imgs/ with the picture_strip
#                                                at STRIPPER and fails if docs/screens.png differs
#                                                (the recording's test is docs_recording_test)
#
# The tour's pictures are the screens' reference pictures, which their test holds to the live
# run, so a strip that matches the references is the demo's current look.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The strip, in the order a user meets the screens.
strip=(calibration_target_1_held title title_button_pressed gauges_x130 gauges_x240 gauges_x456)

if [ "${1:-}" = "--check" ]; then
    refs=()
    for name in "${strip[@]}"; do
        refs+=("tests/screens/ref_imgs/$name.png")
    done
    exec "$2" --check docs/screens.png "${refs[@]}"
fi

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target gauges screen_program picture_strip
capture=$(mktemp -d)
trap 'rm -rf "$capture"' EXIT
# The tour's capture lines name its pictures (frame-NNNNNN-NAME.png).
NOVIXEMU_FRONTEND=headless NOVIXEMU_STATS=0 NOVIXEMU_TOUCH=tests/screens/screen_tour.txt \
    NOVIXEMU_CAPTURE="$capture" NOVIXEMU_CAPTURE_FRAMES=stages \
    ./build/default/tests/screens/screen_program
shots=()
for name in "${strip[@]}"; do
    shots+=("$(ls "$capture"/frame-*-"$name".png)")
done
mkdir -p docs
./build/default/tools/picture_strip/picture_strip docs/screens.png "${shots[@]}"
echo "make_pictures: wrote docs/screens.png"

# The real demo, random gauge and all, as the autopilot plays it through. Headless, the frames
# keep the chip's programmed pace, so the GIF plays at the panel's speed.
NOVIXEMU_FRONTEND=headless NOVIXEMU_STATS=0 NOVIXEMU_TOUCH=auto \
    NOVIXEMU_RECORD=docs/autopilot.gif ./build/default/gauges
echo "make_pictures: wrote docs/autopilot.gif"
