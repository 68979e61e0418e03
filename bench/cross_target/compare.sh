#!/usr/bin/env bash
# One table, from one sitting, of what the targets cost: the whole demo headless in fast mode
# (the screen tour's touch script: calibration, logo, title, gauges and a sweep across them) and
# the emulator's bus benchmark, natively on x86-64 and 32-bit Linux and under Wine for both
# Windows builds. It builds nothing: a target without its programs in build/ is left out.
#
#   bench/cross_target/compare.sh        RUNS=5 for more runs of the demo (default 3)
#
# One program at a time, so that the rows compare. The demo runs on two CPUs (the first two this
# process may use, or CPUS=2,3); its column is the median of its runs' frames per second, as each
# run's summary reports it. The bus benchmark spins the emulator's four threads, so it is not
# pinned: on two CPUs the batch would mostly time the scheduler. Its columns are the FifoByte and
# RegisterRead16 times and Batch368's median_us.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-3}
cpus=${CPUS:-$(sh "$repo/tests/demo/first_two_cpus.sh")}
tour=$repo/tests/screens/screen_tour.txt
# The tour ends itself at its 1021st swap (frame 1080 on Linux); the limit only stops a run that
# lost its way.
frame_limit=1200

# target|program|bus benchmark|under Wine
targets=(
    "linux-x86_64|ci/gauges|ci/bench/emulator/emulator_bus_bench|no"
    "linux-i386|linux-i386/gauges|linux-i386/bench/emulator/emulator_bus_bench|no"
    "windows-x86_64|windows-x86_64/gauges.exe|windows-x86_64/emulator_bus_bench.exe|yes"
    "windows-i686|windows-i686/gauges.exe|windows-i686/emulator_bus_bench.exe|yes"
)

# A path as the program reads it: under Wine, the Windows path of the same file.
path_for() {
    if [ "$2" = yes ]; then
        printf 'Z:%s' "${1//\//\\}"
    else
        printf '%s' "$1"
    fi
}

# run_on_target CPUS|all WINE PROGRAM ARGUMENTS...
run_on_target() {
    local on=$1 wine=$2
    shift 2
    local run=("$@")
    [ "$wine" = yes ] && run=("$repo/windows/wine_run.sh" "${run[@]}")
    if [ "$on" = all ]; then
        "${run[@]}"
    else
        taskset -c "$on" "${run[@]}"
    fi
}

median() {
    tr ' ' '\n' | sort -g | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : "-"}'
}

# The demo's frames per second, one figure per run.
demo_rates() {
    local program=$1 wine=$2 rates=() summary
    for _ in $(seq "$runs"); do
        summary=$(NOVIXEMU_FRONTEND=headless NOVIXEMU_SPEED=fast NOVIXEMU_CAPTURE= \
            NOVIXEMU_STATS=0 NOVIXEMU_FRAMES=$frame_limit NOVIXEMU_TOUCH="$(path_for "$tour" "$wine")" \
            run_on_target "$cpus" "$wine" "$program" 2>&1 | grep "run ended (end of the touch input)" || true)
        [ -n "$summary" ] || { echo "compare: $program did not reach the tour's end" >&2; return 1; }
        rates+=("$(sed -n 's/.*s (\([0-9.]*\) frames\/s).*/\1/p' <<<"$summary")")
    done
    echo "${rates[*]}"
}

# FifoByte ns, RegisterRead16 ns, Batch368 median us.
bus_figures() {
    local bench=$1 wine=$2 output
    # The benchmark ends its run as an interrupted one (status 130 or 143): its output counts.
    output=$(run_on_target all "$wine" "$bench" --benchmark_min_time=0.5 2>/dev/null || true)
    # A counter of 1000 or more is printed with a k: 1.2k is 1200.
    awk '$1 == "FifoByte" {f = $2 " " $3}
         $1 == "RegisterRead16" {r = $2 " " $3}
         $1 ~ /^Batch368/ {for (i = 1; i <= NF; ++i) if ($i ~ /^median_us=/) b = substr($i, 11)}
         END {
             if (b ~ /k$/) b = sprintf("%.0f", substr(b, 1, length(b) - 1) * 1000)
             printf "%s|%s|%s\n", f ? f : "-", r ? r : "-", b ? b : "-"
         }' <<<"$output"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'): the demo on CPUs $cpus (the screen tour, fast, headless, $runs runs); the bus unpinned"
printf '%-15s %12s  %-42s %9s %13s %13s %12s\n' target "demo frames/s" "(runs)" "vs x86-64" \
    "bus byte" "16-bit read" "368-B batch"
reference=
for entry in "${targets[@]}"; do
    IFS='|' read -r name program bench wine <<<"$entry"
    program=$repo/build/$program
    bench=$repo/build/$bench
    [ -f "$program" ] || continue
    rates=$(demo_rates "$program" "$wine")
    rate=$(median <<<"$rates")
    [ -n "$reference" ] || reference=$rate
    ratio=$(awk -v r="$rate" -v x="$reference" 'BEGIN {printf "%.2fx", x / r}')
    fifo=- read=- batch=-
    [ -f "$bench" ] && IFS='|' read -r fifo read batch < <(bus_figures "$bench" "$wine")
    printf '%-15s %12s  %-42s %9s %13s %13s %9s us\n' "$name" "$rate" "($rates)" "$ratio" \
        "$fifo" "$read" "$batch"
done
echo "vs x86-64: how many times longer a frame takes than on the first row."
