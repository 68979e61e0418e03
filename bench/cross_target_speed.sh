#!/usr/bin/env bash
# The whole demo, headless, fast mode, autopilot, on every target that is built, one after
# another in one run: natively, 32-bit Linux, and both Windows builds under Wine. Prints the
# frames per second each run's summary reports, side by side. Pin it for comparable figures:
#   taskset -c 0,1 bench/cross_target_speed.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
printf '%-16s %s\n' target "frames/s of $runs runs"
for target in ci/gauges linux-i386/gauges windows-x86_64/gauges.exe windows-i686/gauges.exe; do
    program=$repo/build/$target
    [ -f "$program" ] || continue
    run=("$program")
    [[ $target == *.exe ]] && run=("$repo/windows/wine_run.sh" "$program")
    figures=()
    for _ in $(seq "$runs"); do
        summary=$(NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH=auto \
            NOVIXEMU_STATS=0 "${run[@]}" 2>&1 >/dev/null | grep "run ended")
        figures+=("$(sed -n 's/.*s (\([0-9.]*\) frames\/s).*/\1/p' <<<"$summary")")
    done
    printf '%-16s %s\n' "${target%%/*}" "${figures[*]}"
done
