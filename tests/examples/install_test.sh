#!/usr/bin/env bash
# The library as `cmake --install` lays it out: installs the build folder into a temporary
# prefix, checks the files a user relies on, builds hello with pkg-config and a plain compiler
# line and touch_paint with find_package from the installed examples, runs both and the demo.
#   install_test.sh BUILD_DIR SOURCE_DIR COMPARE_PICTURE
set -euo pipefail
# shellcheck source=tests/examples/installed_library.sh
source "$(dirname "$0")/installed_library.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

libdir=$(library_folder "$prefix")
library=$libdir/libnovixemu.so.$release
[ "$(readlink "$libdir/libnovixemu.so")" = "libnovixemu.so.$release" ] ||
    fail "$libdir/libnovixemu.so is not a link to libnovixemu.so.$release"
readelf -d "$library" | grep -q 'Library soname: \[libnovixemu.so\]$' ||
    fail "$library: the soname is not libnovixemu.so"
exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "NOVIXEMU_cs NOVIXEMU_defaults NOVIXEMU_run NOVIXEMU_transfer " ] ||
    fail "$library exports $exports, expected the four entry points"
[ -f "$prefix/include/novixemu.h" ] || fail "no include/novixemu.h"
[ -f "$prefix/share/doc/novixemu/copyright" ] || fail "no licence in share/doc/novixemu"

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion novixemu)" = "$release" ] ||
    fail "pkg-config reports release $(pkg-config --modversion novixemu), the header $release"
build_and_run_hello "$prefix/share/doc/novixemu/examples/hello.c" "$libdir"

# The installed examples folder is a project of its own; CMake links it with an RPATH.
cmake -S "$prefix/share/doc/novixemu/examples" -B "$work/examples" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/examples.log" ||
    fail "find_package(novixemu) failed: $(cat "$work/examples.log")"
cmake --build "$work/examples" --target example_touch_paint >>"$work/examples.log"
bash "$here/run_example.sh" "$compare_picture" "$work/examples/touch_paint" \
    "$here/touch_paint.touch" "$here/ref_imgs" touch_paint

# The demo finds the library beside it through its RPATH; the run reports the release.
NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH=none NOVIXEMU_FRAMES=2 NOVIXEMU_STATS=1 \
    "$prefix/bin/gauges" 2>"$work/gauges.log" ||
    fail "the installed demo: $(cat "$work/gauges.log")"
grep -q "^novixemu: statistics: release $release, " "$work/gauges.log" ||
    fail "the run's statistics do not name release $release: $(cat "$work/gauges.log")"
# With a display, a window run loads the window module from beside the library; without the
# module it would be refused with status 2.
if [ -f "$libdir/libnovixemu-window.so" ] && [ -n "${DISPLAY:-}" ]; then
    NOVIXEMU_FRONTEND=window NOVIXEMU_FRAMES=10 NOVIXEMU_TOUCH=none NOVIXEMU_STATS=0 \
        "$prefix/bin/gauges" 2>"$work/window.log" ||
        fail "a window run of the installed demo: $(cat "$work/window.log")"
fi
