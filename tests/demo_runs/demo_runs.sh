#!/usr/bin/env bash
# The whole demo as a user starts it, headless, as CI runs it after the test suites.
#
#   tests/demo_runs/demo_runs.sh BUILD_DIR full     the autopilot's run and the screen tour's
#                                                   touch script, each from start to its end
#   tests/demo_runs/demo_runs.sh BUILD_DIR repeat N N runs in a row, each ended by a frame limit
#                                                   in the start-up or in the calibration's wait
#                                                   for a touch
#
# A run fails on a non-zero exit status, on a hang (each run has a time-out) and on any
# sanitizer or undefined-behaviour report in its messages. The sanitizers' options come from
# the caller's environment.
set -euo pipefail

build_dir=$1
mode=$2
gauges="$build_dir/gauges"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs the demo with the given NOVIXEMU_* settings; a run takes seconds, so minutes mean a hang.
run_demo() {
    local what=$1
    shift
    local status=0
    env NOVIXEMU_FRONTEND=headless NOVIXEMU_STATS=0 NOVIXEMU_CAPTURE= "$@" \
        timeout 600 "$gauges" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 124 ]; then
        echo "demo_runs: $what: no end within 600 s" >&2
    elif [ "$status" -ne 0 ]; then
        echo "demo_runs: $what: exit status $status" >&2
    elif grep -qE "Sanitizer|runtime error:" "$log"; then
        echo "demo_runs: $what: a sanitizer reported" >&2
        status=1
    fi
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        exit 1
    fi
}

case "$mode" in
    full)
        run_demo "the autopilot's run" NOVIXEMU_TOUCH=auto
        run_demo "the screen tour" NOVIXEMU_TOUCH="$source_dir/tests/screens/screen_tour.txt"
        echo "demo_runs: the autopilot's run and the screen tour ended cleanly ($build_dir)"
        ;;
    repeat)
        runs=$3
        for ((i = 1; i <= runs; ++i)); do
            # Most runs end within the first ten frames, in the black second after start-up while
            # the program sleeps; every fifth ends at frame 60, while it polls the chip during the
            # calibration.
            frames=$((i % 5 == 0 ? 60 : i % 10 + 1))
            run_demo "run $i of $runs (frame limit $frames)" NOVIXEMU_TOUCH=none NOVIXEMU_FRAMES=$frames
        done
        echo "demo_runs: $runs runs in a row ended cleanly ($build_dir)"
        ;;
    *)
        echo "usage: demo_runs.sh BUILD_DIR full | repeat N" >&2
        exit 2
        ;;
esac
