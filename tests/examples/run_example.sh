#!/usr/bin/env bash
# Runs an example headless with a touch script and compares its last frame with the reviewed
# picture REFERENCE_DIR/NAME.png. In a cross build RUN_WITH names what runs the target's
# programs (Wine for Windows).
#   run_example.sh COMPARE_PICTURE EXAMPLE TOUCH_SCRIPT REFERENCE_DIR NAME
set -euo pipefail
compare_picture=$1 example=$2 touch_script=$3 reference_dir=$4 name=$5
read -r -a run_with <<<"${RUN_WITH:-}"

capture=$(mktemp -d "${TMPDIR:-/tmp}/novixemu-$name-XXXXXX")
trap 'rm -rf "$capture"' EXIT
# With a touch script, `stages` writes only the frame the run ended on.
NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH="$touch_script" NOVIXEMU_CAPTURE="$capture" \
    NOVIXEMU_CAPTURE_FRAMES=stages NOVIXEMU_STATS=0 "${run_with[@]}" "$example"
frames=("$capture"/*.png)
if [ ${#frames[@]} -ne 1 ] || [ ! -f "${frames[0]}" ]; then
    echo "run_example: $example wrote ${#frames[@]} frames into $capture, expected its last one" >&2
    exit 1
fi
"${run_with[@]}" "$compare_picture" "${frames[0]}" "$reference_dir" "$name"
