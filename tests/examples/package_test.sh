#!/usr/bin/env bash
# The Debian packages: builds them from the build folder with CPack, checks what each holds and
# declares (section, maintainer, dependencies, licence), unpacks them into a throwaway root
# (dpkg -x, as apt would lay them out), builds hello there with pkg-config and runs it, and
# builds and screen-tests the template project against the unpacked -dev package.
#   package_test.sh BUILD_DIR SOURCE_DIR CHANGE_PIXEL
set -euo pipefail
# shellcheck source=tests/examples/installed_library.sh
source "$(dirname "$0")/installed_library.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"

package_file() {
    local deb=("$work"/packages/"$1"_*.deb)
    [ -f "${deb[0]}" ] || fail "no package $1 among $(ls "$work/packages")"
    echo "${deb[0]}"
}
field() {
    dpkg-deb -f "$(package_file "$1")" "$2"
}
contact=$(sed -n 's/^NOVIXEMU_PACKAGE_CONTACT:STRING=//p' "$build/CMakeCache.txt")
for package in libnovixemu:libs libnovixemu-dev:libdevel veltra-gauges:misc; do
    name=${package%%:*}
    [ "$(field "$name" Section)" = "${package#*:}" ] ||
        fail "$name is in section $(field "$name" Section), expected ${package#*:}"
    [ "$(field "$name" Maintainer)" = "$contact" ] ||
        fail "$name's maintainer is $(field "$name" Maintainer), expected $contact"
    # The whole listing first: grep -q would stop reading it, and dpkg-deb die of the pipe.
    listing=$(dpkg-deb -c "$(package_file "$name")")
    grep -q "/usr/share/doc/$name/copyright$" <<<"$listing" ||
        fail "$name has no /usr/share/doc/$name/copyright"
done
runtime_depends=$(field libnovixemu Depends)
for needed in libc6 libpng16-16 zlib1g; do
    [[ $runtime_depends == *"$needed"* ]] ||
        fail "libnovixemu does not depend on $needed: $runtime_depends"
done
for name in libnovixemu-dev veltra-gauges; do
    [[ $(field "$name" Depends) == *"libnovixemu (= $release)"* ]] ||
        fail "$name does not depend on libnovixemu (= $release): $(field "$name" Depends)"
done
[[ $(field libnovixemu Replaces) == novixemu && $(field libnovixemu-dev Breaks) == novixemu ]] ||
    fail "the packages do not take over the files of the one package novixemu of earlier releases"
# The runtime package is the library a program loads, nothing to build with.
runtime_files=$(dpkg-deb -c "$(package_file libnovixemu)" | awk '{print $6}')
if grep -E '\.h$|pkgconfig|cmake|/bin/' <<<"$runtime_files"; then
    fail "libnovixemu holds development files"
fi
copyright=$(dpkg-deb --fsys-tarfile "$(package_file libnovixemu)" |
    tar -xO ./usr/share/doc/libnovixemu/copyright)
grep -q "^License: Expat$" <<<"$copyright" &&
    grep -q "^Copyright: 2026 the Veltra gauges demo authors$" <<<"$copyright" ||
    fail "libnovixemu's copyright does not name the project's MIT (Expat) licence: $copyright"
# Only the window module needs SDL2, as a package of its own.
if compgen -G "$work/packages/novixemu-window_*.deb" >/dev/null; then
    window_depends=$(field novixemu-window Depends)
    [[ $window_depends == *libsdl2* && $window_depends == *"libnovixemu (= $release)"* ]] ||
        fail "novixemu-window does not depend on SDL2 and libnovixemu: $window_depends"
    [[ $runtime_depends != *libsdl2* ]] || fail "libnovixemu depends on SDL2: $runtime_depends"
fi

root=$work/root
for deb in "$work"/packages/*.deb; do
    dpkg -x "$deb" "$root"
done
libdir=$(library_folder "$root/usr/lib")
[ -x "$root/usr/bin/gauges" ] || fail "no /usr/bin/gauges"
tool=$root/usr/bin/novixemu
PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig LD_LIBRARY_PATH=$libdir \
    build_and_run_hello "$root/usr/share/doc/libnovixemu-dev/examples/hello.c" "$tool"
check_template "$root/usr" "$tool"
