#!/bin/sh
# The touch script of emulator/README.md against the demo itself, run after run on two CPUs: every
# run must calibrate and end at the script's end (a lost tap-target leaves the run waiting until
# its frame limit).
# Usage: readme_script_on_two_cpus.sh GAUGES RUNS
gauges=$1
runs=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cpus=$(sh "$(dirname "$0")/first_two_cpus.sh")
# The script as emulator/README.md shows it.
cp "$(dirname "$0")/readme_taps.txt" "$dir/taps.txt"
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH="$dir/taps.txt" NOVIXEMU_FRAMES=3000 \
        NOVIXEMU_STATS=0 taskset -c "$cpus" "$gauges" 2>"$dir/err.txt"
    status=$?
    if [ "$status" -ne 0 ] || ! grep -q "end of the touch input" "$dir/err.txt"; then
        echo "run $i of $runs: status $status, the script did not reach its end:"
        cat "$dir/err.txt"
        exit 1
    fi
done
echo "$runs runs, each calibrated and reached the script's end"
