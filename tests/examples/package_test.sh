#!/usr/bin/env bash
# The Debian packages: builds them from the build folder with CPack, checks each one's
# dependencies, unpacks them into a temporary root (dpkg -x, as apt would lay them out), builds
# hello there with pkg-config and runs it.
#   package_test.sh BUILD_DIR SOURCE_DIR COMPARE_PICTURE
set -euo pipefail
# shellcheck source=tests/examples/installed_library.sh
source "$(dirname "$0")/installed_library.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"

depends() {
    local deb=("$work"/packages/"$1"_*.deb)
    [ -f "${deb[0]}" ] || fail "no package $1 among $(ls "$work/packages")"
    dpkg-deb -f "${deb[0]}" Depends
}
library_depends=$(depends novixemu)
for needed in libc6 libpng16-16 zlib1g; do
    [[ $library_depends == *"$needed"* ]] ||
        fail "novixemu does not depend on $needed: $library_depends"
done
[[ $(depends veltra-gauges) == *"novixemu (= $release)"* ]] ||
    fail "veltra-gauges does not depend on novixemu (= $release): $(depends veltra-gauges)"
# Only the window module needs SDL2, once it is a package of its own.
if compgen -G "$work/packages/novixemu-window_*.deb" >/dev/null; then
    window_depends=$(depends novixemu-window)
    [[ $window_depends == *libsdl2* && $window_depends == *"novixemu (= $release)"* ]] ||
        fail "novixemu-window does not depend on SDL2 and novixemu: $window_depends"
    [[ $library_depends != *libsdl2* ]] || fail "novixemu depends on SDL2: $library_depends"
fi

root=$work/root
for deb in "$work"/packages/*.deb; do
    dpkg -x "$deb" "$root"
done
libdir=$(library_folder "$root/usr/lib")
[ -x "$root/usr/bin/gauges" ] || fail "no /usr/bin/gauges"
PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig \
    build_and_run_hello "$root/usr/share/doc/novixemu/examples/hello.c" "$libdir"
