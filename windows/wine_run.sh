#!/usr/bin/env bash
# Runs a Windows program under Wine, for ctest (the cross builds' CMAKE_CROSSCOMPILING_EMULATOR)
# and by hand:  windows/wine_run.sh build/windows-x86_64/gauges.exe
#
# One private 64-bit Wine prefix, which runs 32- and 64-bit programs alike, lives beside the
# build folders (build/wine-prefix), created without dialogs on first use; no debug noise; the
# program's exit status is passed through. `windows/wine_run.sh --prepare` only creates the
# prefix and starts a Wine server that stays up, so the tests that follow start quickly (again
# and again: a server already up is kept).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$repo/build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs, no menu entries on the desktop, no crash dialog.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Two tests starting at once must not both create it.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w
    fi
    flock -u 9
fi
if [ "${1:-}" = "--prepare" ]; then
    # Status 2: a server of this prefix is up already (an earlier --prepare): it serves.
    status=0
    wineserver -p || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || exit "$status"
    # The first program of each width sets up its half of the prefix: not within a test's time.
    wine cmd /c exit >/dev/null 2>&1 || true
    wine 'C:\windows\syswow64\cmd.exe' /c exit >/dev/null 2>&1 || true
    exit 0
fi
# By hand, in a terminal, the program simply runs.
if [ -t 1 ]; then
    exec wine "$@"
fi
# Under ctest: on a busy machine Wine now and then fails to start a program at all ("Application
# could not be started ... ShellExecuteEx failed", on standard output); nothing of the program
# ran then, so it is started again, at most twice more. What the program printed is passed on
# once it has ended.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2 3; do
    status=0
    wine "$@" >"$output" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'ShellExecuteEx failed' "$output" || [ "$attempt" -eq 3 ]; then
        cat "$output"
        exit "$status"
    fi
    sleep 1
done
