#!/bin/sh
# Prints the first two CPUs this process may run on, as `taskset -c` takes them ("2,3"), or the
# one CPU there is. A machine or container need not let a process run on CPUs 0 and 1.
taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r first last; do
    [ -n "$last" ] || last=$first
    cpu=$first
    while [ "$cpu" -le "$last" ]; do
        echo "$cpu"
        cpu=$((cpu + 1))
    done
done | head -n 2 | paste -sd, -
