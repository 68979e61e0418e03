#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and the build: a private Wine prefix inside the
# build folder (created on first use, without dialogs), no debug noise, the exit status passed
# through. The prefix is found from the program's path: <build>/... -> <build>/wine-prefix.
set -euo pipefail
program=$1
build=$(cd "$(dirname "$program")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)
[ "$build" = / ] && build=$(dirname "$program")
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs; no desktop integration.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # Two tests starting at once must not both create it.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1 || true
    flock -u 9
fi
exec wine "$@"
