#!/bin/sh
# The demo traced twice, headless, with the touch script of emulator/README.md that is timed by the
# program's swaps, on two CPUs: the traces' first columns (what the program said and what the chip
# made of it; the second column holds what depends on timing) must be byte-identical. Timed by
# frame numbers, a frame the program misses on a busy machine would move a touch to another of
# its lists and the gauges to other readings. The start-up and one gauges frame are
# also compared exactly with the reviewed traces in GOLDEN_DIR; after a deliberate change, rewrite
# those with NOVIXEMU_UPDATE_REFERENCES=1.
# Usage: trace_is_deterministic.sh GAUGES GOLDEN_DIR
gauges=$1
golden=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cpus=$(sh "$(dirname "$0")/first_two_cpus.sh")
# The script as emulator/README.md shows it.
cp "$(dirname "$0")/readme_swaps.txt" "$dir/taps.txt"
for run in 1 2; do
    NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH="$dir/taps.txt" NOVIXEMU_FRAMES=3000 \
        NOVIXEMU_STATS=0 NOVIXEMU_TRACE="$dir/trace$run.txt" taskset -c "$cpus" "$gauges" \
        2>"$dir/err$run.txt" || { echo "run $run failed:"; cat "$dir/err$run.txt"; exit 1; }
    cut -f1 "$dir/trace$run.txt" >"$dir/lines$run.txt"
done
if ! cmp -s "$dir/lines1.txt" "$dir/lines2.txt"; then
    echo "two runs of the demo gave different traces (first column):"
    diff "$dir/lines1.txt" "$dir/lines2.txt" | head -40
    # Frames shown without a swap fall by the clock and are not traced; the swaps must agree.
    for run in 1 2; do
        echo "run $run: $(grep -o '[0-9]* frames in .* swaps' "$dir/err$run.txt")"
    done
    exit 1
fi
# The start-up: everything up to the calibration prompt. One gauges frame: the last complete list
# the program built, from its CC_LIST_START to its CC_LIST_SWAP.
sed '/Please tap on a dot/q' "$dir/lines1.txt" >"$dir/startup.trace"
awk '/CC_LIST_START/ { frame = "" } { frame = frame $0 "\n" }
     /CC_LIST_SWAP/ { last = frame } END { printf "%s", last }' "$dir/lines1.txt" \
    >"$dir/gauges_frame.trace"
status=0
for name in startup gauges_frame; do
    if [ "${NOVIXEMU_UPDATE_REFERENCES:-0}" = 1 ]; then
        cp "$dir/$name.trace" "$golden/$name.trace"
        echo "rewrote $golden/$name.trace"
    elif ! cmp -s "$dir/$name.trace" "$golden/$name.trace"; then
        echo "$name differs from $golden/$name.trace:"
        diff "$golden/$name.trace" "$dir/$name.trace" | head -40
        status=1
    fi
done
[ "$status" = 0 ] && echo "two runs gave the same $(wc -l <"$dir/lines1.txt") lines; start-up and gauges frame match"
exit $status
