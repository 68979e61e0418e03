#!/usr/bin/env bash
# The library as `cmake --install` lays it out: installs the build folder into a temporary
# prefix, checks the files a user relies on, compiles a program against the installed headers
# alone (C and C++), builds hello with pkg-config and a plain compiler line (no
# LD_LIBRARY_PATH: the link line's RPATH finds the library) and the installed examples with
# find_package, runs the demo, and makes, builds and screen-tests the template project.
#   install_test.sh BUILD_DIR SOURCE_DIR CHANGE_PIXEL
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
docs=$prefix/share/doc/libnovixemu-dev
for file in include/novixemu.h include/novixemu/chip.h include/novixemu/registers.h \
    include/novixemu/commands.h include/novixemu/display_list.h include/novixemu/fonts.h \
    include/novixemu/memory_map.h bin/novixemu share/doc/libnovixemu/copyright \
    share/doc/libnovixemu-dev/copyright share/doc/libnovixemu-dev/REFERENCE.md \
    share/doc/libnovixemu-dev/LICENSE; do
    [ -f "$prefix/$file" ] || fail "no $file"
done
tool=$prefix/bin/novixemu
[ "$("$tool" version)" = "novixemu $release (interface version 9, chip model 0x801)" ] ||
    fail "the installed tool reports $("$tool" version), the header $release"

# A program that uses every header, compiled with nothing but the installed include folder.
cat >"$work/uses_headers.c" <<'PROGRAM'
#include <novixemu.h>
#include <novixemu/chip.h>
int main(void) {
    const uint32_t words[] = {CC_PRINT_TEXT, cc_position(240, 136),
                              cc_font_options(FONT_28, OPT_CENTER_X), dl_rgb(0xFFFFFF),
                              dl_vertex_fine(16, -16), REG_TOUCH_POSITION, MEM_COMMAND_FIFO_SIZE};
    return (int)(font_text_width(FONT_28_WIDTHS, "Hi") + words[0] % 2u) == 21 ? 0 : 1;
}
PROGRAM
${CC:-cc} -std=c99 -pedantic -Wall -Wextra -Werror -I"$prefix/include" "$work/uses_headers.c" \
    -o "$work/uses_headers_c" || fail "the installed headers do not compile as C99 on their own"
"$work/uses_headers_c" || fail "the headers' font widths: FONT_28 \"Hi\" is not 21 pixels"
${CXX:-c++} -x c++ -std=c++11 -pedantic -Wall -Wextra -Werror -I"$prefix/include" \
    -c "$work/uses_headers.c" -o "$work/uses_headers_cpp.o" ||
    fail "the installed headers do not compile as C++11 on their own"

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion novixemu)" = "$release" ] ||
    fail "pkg-config reports release $(pkg-config --modversion novixemu), the header $release"
build_and_run_hello "$docs/examples/hello.c" "$tool"

# The installed examples folder is a project of its own; CMake links it with an RPATH.
cmake -S "$docs/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >"$work/examples.log" ||
    fail "find_package(novixemu) failed: $(cat "$work/examples.log")"
cmake --build "$work/examples" >>"$work/examples.log" || fail "the installed examples do not build"
NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH=none NOVIXEMU_STATS=0 "$work/examples/touch_paint" \
    2>"$work/touch_paint.log" || fail "the installed touch_paint: $(cat "$work/touch_paint.log")"
grep -q "it ends after 300 frames" "$work/touch_paint.log" ||
    fail "touch_paint untouched does not say when it ends: $(cat "$work/touch_paint.log")"

check_template "$prefix" "$tool"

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
