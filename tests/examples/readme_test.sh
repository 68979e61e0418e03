#!/usr/bin/env bash
# emulator/README.md's "Start here" followed exactly: every ```sh block of the section, in
# order, run as one script in an empty folder, with none of the search-path settings of this
# environment. Two words are the test's: the `prefix=` line names a temporary folder, and
# `build/default` is this build folder. The commands come from the README itself, so the test
# and the document cannot drift apart.
#   readme_test.sh BUILD_DIR SOURCE_DIR CHANGE_PIXEL
set -euo pipefail
# shellcheck source=tests/examples/installed_library.sh
source "$(dirname "$0")/installed_library.sh"

readme=$source/emulator/README.md
script=$work/start_here.sh
# The section runs from its heading to the next one; a block from ```sh to ```.
awk '/^## Start here/ { inside = 1; next }
     /^## / { inside = 0 }
     inside && /^```sh$/ { block = 1; next }
     inside && /^```$/ { block = 0; next }
     inside && block { print }' "$readme" >"$work/commands.sh"
for needed in 'cmake --install build/default' 'pkg-config --cflags --libs novixemu' \
    'novixemu new' 'ctest --test-dir'; do
    grep -qF "$needed" "$work/commands.sh" ||
        fail "the README's Start here has no \"$needed\"; the commands found were: $(cat "$work/commands.sh")"
done
grep -q '^prefix=' "$work/commands.sh" || fail "the README's Start here sets no prefix="
{
    echo 'set -euo pipefail'
    sed -e "s|^prefix=.*|prefix=$work/prefix|" -e "s|build/default|$build|g" "$work/commands.sh"
} >"$script"

mkdir "$work/user"
(cd "$work/user" && env -u PKG_CONFIG_PATH -u CMAKE_PREFIX_PATH -u LD_LIBRARY_PATH \
    -u NOVIXEMU_FRONTEND -u NOVIXEMU_TOUCH -u NOVIXEMU_CAPTURE bash "$script") \
    >"$work/start_here.log" 2>&1 ||
    fail "a command of the README's Start here failed: $(tail -n 30 "$work/start_here.log")
the commands, as run:
$(cat "$script")"
compgen -G "$work/user/frames/frame-000060*.png" >/dev/null ||
    fail "hello wrote no frame 60 into frames/: $(ls "$work/user/frames" 2>&1)"
grep -q "100% tests passed" "$work/start_here.log" ||
    fail "the template's screen test did not pass: $(tail -n 30 "$work/start_here.log")"
