#!/usr/bin/env bash
# Builds libpng, giflib, SDL2 and Google Benchmark for a Windows target from Debian's own source
# packages of this release, with Debian's MinGW-w64 compilers, into a prefix that the cross build
# finds through its toolchain file. zlib comes ready-built from libz-mingw-w64-dev.
#
#   windows/build_dependencies.sh ARCH [--without-sdl2] [--without-benchmark] [BUILD_DIR]
#     ARCH                 i686 or x86_64
#     --without-sdl2       no SDL2, so no window module: for a build that only runs the headless
#                          suites (SDL2 is the one slow part)
#     --without-benchmark  no Google Benchmark: for a build without the benchmarks
#     BUILD_DIR            where the sources and the results are kept (default: build/windows-deps)
#
# The results are cached: a second call with the same source versions does nothing (Google
# Benchmark, for the bus benchmark only, has a cache stamp of its own, so adding it to a prefix
# built before does not build the rest again). A finished prefix is also kept outside the clone,
# in $GAUGES_CACHE_DIR (default ~/.cache/veltra-gauges) under a key made of the source packages'
# exact versions, the options, the compiler's version and this script's and the toolchain file's
# contents, so that a fresh clone on the same machine copies it in place of building; without
# that folder everything is built as above, and GAUGES_CACHE_DIR=none turns it off. The libraries are static, so the program ships only its own two DLLs. The sources come through
# `apt-get source`, which checks them against the release's signed index; the script adds a
# deb-src entry for the configured Debian release when none is there (as root).
set -euo pipefail

usage="usage: windows/build_dependencies.sh i686|x86_64 [--without-sdl2] [--without-benchmark] [build-dir]"
arch=${1:?$usage}
case "$arch" in
    i686 | x86_64) ;;
    *)
        echo "build_dependencies: architecture $arch: expected i686 or x86_64" >&2
        exit 2
        ;;
esac
shift
with_sdl2=yes
with_benchmark=yes
while [ $# -gt 0 ]; do
    case "$1" in
        --without-sdl2) with_sdl2=no ;;
        --without-benchmark) with_benchmark=no ;;
        --*)
            echo "build_dependencies: unknown option $1; $usage" >&2
            exit 2
            ;;
        *) break ;;
    esac
    shift
done
repo=$(cd "$(dirname "$0")/.." && pwd)
deps=$(mkdir -p "${1:-$repo/build/windows-deps}" && cd "${1:-$repo/build/windows-deps}" && pwd)
prefix=$deps/$arch
toolchain=$repo/cmake/toolchains/mingw-w64-$arch.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cache_root=${GAUGES_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/veltra-gauges}

# The release's deb-src entry, beside the deb entry it mirrors.
ensure_source_index() {
    if apt-get source --print-uris -qq libpng1.6 >/dev/null 2>&1; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "build_dependencies: apt has no deb-src entry; add one for this release (as root)" >&2
        exit 1
    fi
    local binary=/etc/apt/sources.list.d/debian.sources
    local source=/etc/apt/sources.list.d/debian-src.sources
    if [ -f "$binary" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$binary" >"$source"
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$source.list"
        mv "$source.list" /etc/apt/sources.list.d/debian-src.list
    fi
    apt-get update -q
}

# Unpacks Debian's source package $1 under $deps/sources; prints the folder.
fetch_source() {
    local package=$1
    mkdir -p "$deps/sources"
    local version
    version=$(apt-cache showsrc "$package" | awk '/^Version:/ {print $2; exit}')
    local upstream=${version#*:}
    upstream=${upstream%-*}
    # dpkg-source unpacks into <package>-<upstream version>.
    local folder=$deps/sources/$package-$upstream
    if [ ! -d "$folder" ]; then
        (cd "$deps/sources" && apt-get source -q "$package=$version" >&2)
    fi
    [ -d "$folder" ] || {
        echo "build_dependencies: $package $version did not unpack into $folder" >&2
        exit 1
    }
    echo "$folder|$version"
}

# Configures, builds and installs one CMake project for the target.
build_with_cmake() {
    local name=$1 source=$2
    shift 2
    local work=$deps/work-$arch/$name
    rm -rf "$work"
    mkdir -p "$work"
    cmake -S "$source" -B "$work" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work.log" 2>&1 ||
        { tail -n 30 "$work.log" >&2; exit 1; }
    cmake --build "$work" -j "$jobs" >>"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; exit 1; }
    cmake --install "$work" >>"$work.log" 2>&1
    rm -rf "$work"
}

# Google Benchmark, for the emulator's bus benchmark under Wine: no tests of its own, and no
# -Werror (its own warnings under the cross compiler are not ours to fix).
build_benchmark() {
    local source version
    IFS='|' read -r source version < <(fetch_source benchmark)
    local stamp=$prefix/.benchmark-built-from
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "benchmark $version" ]; then
        return 0
    fi
    echo "build_dependencies: building benchmark $version for $arch-w64-mingw32"
    # Its version comes from git, which a source package has not: Debian's rules give it instead.
    local upstream=${version#*:}
    build_with_cmake benchmark "$source" -DGIT_VERSION="${upstream%-*}" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_LTO=OFF \
        -DBUILD_SHARED_LIBS=OFF
    cp "$source/LICENSE" "$prefix/licences/benchmark.txt"
    echo "benchmark $version" >"$stamp"
}

# libpng, giflib and (unless left out) SDL2, under one cache stamp.
build_libraries() {
    IFS='|' read -r png_source png_version < <(fetch_source libpng1.6)
    IFS='|' read -r gif_source gif_version < <(fetch_source giflib)
    IFS='|' read -r sdl_source sdl_version < <(fetch_source libsdl2)
    local stamp=$prefix/.built-from
    local wanted="libpng1.6 $png_version, giflib $gif_version"
    [ "$with_sdl2" = yes ] && wanted="$wanted, libsdl2 $sdl_version"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
        return 0
    fi
    rm -rf "$prefix"
    mkdir -p "$prefix"
    echo "build_dependencies: building $wanted for $arch-w64-mingw32"

    build_with_cmake libpng "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON

    # giflib has only a Makefile for Unix: its library is the eight C files that Makefile lists.
    local gif_work=$deps/work-$arch/giflib
    rm -rf "$gif_work"
    mkdir -p "$gif_work" "$prefix/lib" "$prefix/include"
    for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
        "$arch-w64-mingw32-gcc-posix" -O2 -c "$gif_source/$c.c" -o "$gif_work/$c.o"
    done
    "$arch-w64-mingw32-ar" rcs "$prefix/lib/libgif.a" "$gif_work"/*.o
    cp "$gif_source/gif_lib.h" "$prefix/include/"
    rm -rf "$gif_work"

    # Only what the window uses: video, events, rendering and timers. No audio, joystick, haptic
    # or sensors, which also keeps the build short.
    [ "$with_sdl2" = yes ] && build_with_cmake sdl2 "$sdl_source" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF \
        -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_VULKAN=OFF \
        -DSDL_OPENGLES=OFF

    # Licences travel with the program's zip.
    mkdir -p "$prefix/licences"
    cp "$png_source/LICENSE" "$prefix/licences/libpng.txt"
    cp "$gif_source/COPYING" "$prefix/licences/giflib.txt"
    [ "$with_sdl2" = yes ] && cp "$sdl_source/LICENSE.txt" "$prefix/licences/SDL2.txt"
    echo "$wanted" >"$stamp"
}

# The version of Debian's source package $1 that `apt-get source` would fetch.
source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ {print $2; exit}'
}

# The cache entry for what this call builds: every input that changes the prefix is in its key.
cache_entry() {
    local inputs=(
        "$arch sdl2=$with_sdl2 benchmark=$with_benchmark"
        "libpng1.6 $(source_version libpng1.6) giflib $(source_version giflib)"
        "libsdl2 $(source_version libsdl2) benchmark $(source_version benchmark)"
        "$("$arch-w64-mingw32-gcc-posix" --version | head -n 1)"
        "$(sha256sum <"${BASH_SOURCE[0]}")" "$(sha256sum <"$toolchain")"
    )
    local key
    key=$(printf '%s\n' "${inputs[@]}" | sha256sum | cut -c1-32)
    echo "$cache_root/windows-deps/$arch-$key"
}

# Copies a finished prefix into the cache; a half-written entry is never seen under its name.
store_in_cache() {
    local entry=$1
    [ -d "$entry" ] && return 0
    mkdir -p "$(dirname "$entry")" || return 0
    local partial
    partial=$(mktemp -d "$entry.partial.XXXXXX") || return 0
    if cp -a "$prefix/." "$partial/" && mv -T "$partial" "$entry" 2>/dev/null; then
        return 0
    fi
    rm -rf "$partial"
}

ensure_source_index
entry=
[ "$cache_root" != none ] && entry=$(cache_entry)
if [ -n "$entry" ] && [ "$(cat "$prefix/.cached-as" 2>/dev/null)" = "$entry" ]; then
    exit 0
fi
if [ -n "$entry" ] && [ -f "$entry/.built-from" ]; then
    echo "build_dependencies: $arch-w64-mingw32 libraries from $entry"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    cp -a "$entry/." "$prefix/"
    echo "$entry" >"$prefix/.cached-as"
    exit 0
fi
rm -f "$prefix/.cached-as"
build_libraries
if [ "$with_benchmark" = yes ]; then
    build_benchmark
fi
if [ -n "$entry" ]; then
    store_in_cache "$entry"
    echo "$entry" >"$prefix/.cached-as"
fi
