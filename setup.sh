#!/usr/bin/env bash
# One script for a fresh Debian 12 machine: installs what is missing, configures, builds, and
# then runs the demo or the tests.
#
#   ./setup.sh run    build and run the demo (a window when a display opens, otherwise a headless
#                     autopilot run that writes PNG frames into a folder the summary names)
#   ./setup.sh test   build and run every test: the normal build, then the sanitizer builds, each
#                     followed by whole headless runs of the demo (tests/demo_runs/)
#   ./setup.sh build  only install, configure and build
#   ./setup.sh package  a release build, packed as Debian packages into build/package/*.deb
#   ./setup.sh web    build the page (WebAssembly, Debian's emscripten) into build/web/
#   ./setup.sh serve  serve build/web/ on this machine with the headers the page needs
#   ./setup.sh windows  the 32- and 64-bit Windows builds, packed as one zip each into build/dist/
#
# `test` also builds the 32-bit Linux and both Windows targets and runs their suites (Windows
# ones under Wine), and the native suite compares their demo runs with its own.
set -euo pipefail

cd "$(dirname "$0")"
command_name=${1:-}

packages=(
    build-essential cmake pkg-config
    zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libagg-dev
    clang libclang-rt-14-dev xvfb xauth libgif-dev xdotool file
)

# Windows: Debian's MinGW-w64 compilers and zlib for them, and what unpacks Debian's source
# packages and packs the zips.
windows_packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev zip
)
# The tests of the other targets: Wine (64- and 32-bit), the i686 compiler and the i386 packages
# of multiarch; the 32-bit Linux build has the benchmarks too (the display engine's against
# Cairo among them; not against AGG, whose i386 package cannot be installed beside the amd64 one).
cross_packages=(
    "${windows_packages[@]}" wine wine64 wine32:i386 g++-i686-linux-gnu
    zlib1g-dev:i386 libpng-dev:i386 libgif-dev:i386 libsdl2-dev:i386
    libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386 libcairo2-dev:i386
)

# The i386 packages need their architecture known to dpkg first.
add_i386_architecture() {
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup: the 32-bit builds need i386 packages: sudo dpkg --add-architecture i386" >&2
        exit 1
    fi
    dpkg --add-architecture i386
}

# The page: Debian's emscripten (with the acorn it runs under node), dpkg-dev to unpack zlib's
# source package, and chromium for the browser tests.
web_packages=(emscripten node-acorn dpkg-dev chromium python3)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)

install_missing_packages() {
    local missing=()
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "setup: installing ${missing[*]}"
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "setup: missing Debian packages; install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

jobs=$(nproc 2>/dev/null || echo 2)

build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

# libpng, giflib and SDL2 for Windows from Debian's source packages, then both Windows builds.
# With `tests`, SDL2 (by far the slowest to build) only for the 64-bit one: the 32-bit suites run
# headless, and the window under Wine is tested with the 64-bit build.
build_windows() {
    for arch in x86_64 i686; do
        if [ "${1:-}" = tests ] && [ "$arch" = i686 ]; then
            JOBS=$jobs windows/build_dependencies.sh "$arch" --without-sdl2
        else
            JOBS=$jobs windows/build_dependencies.sh "$arch"
        fi
        build_preset "windows-$arch"
    done
}

build_web() {
    # emscripten's tools look for Debian's acorn here also when node is not Debian's own.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emulator/web/fetch_debian_source.sh build/debian-source
    build_preset web
}

# puppeteer-core and pngjs for the browser tests, as package-lock.json pins them; the browser is
# Debian's, so nothing else is downloaded.
install_test_tooling() {
    [ -d node_modules/puppeteer-core ] && [ node_modules/.package-lock.json -nt package-lock.json ] &&
        return 0
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
}

# A minute of the emulator's fuzzer from the committed seeds (the demo's traffic among them);
# the corpus it grows stays in the build folder. A crash leaves its input as build/fuzz/crash-*.
run_fuzzer() {
    build_preset fuzz
    local corpus=build/fuzz/corpus log=build/fuzz/fuzz.log
    mkdir -p "$corpus"
    cp emulator/fuzz/corpus/* "$corpus"/
    if ! (cd build/fuzz && ./emulator/fuzz/novixemu_fuzz -max_len=65536 -close_fd_mask=2 \
        -max_total_time=60 -print_final_stats=1 corpus >fuzz.log 2>&1); then
        tail -n 60 "$log"
        echo "setup: the fuzzer found a crash (its input is build/fuzz/crash-*; see $log)" >&2
        return 1
    fi
    grep -E "DONE|^stat::(number_of_executed_units|average_exec_per_sec)" "$log"
}

run_tests() {
    local preset=$1
    # A window test needs a display: give it a virtual one when there is none.
    if [ "${2:-}" = "no-display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset "$preset" -j "$jobs"
    elif [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset "$preset" -j "$jobs"
    else
        ctest --preset "$preset" -j "$jobs"
    fi
}

case "$command_name" in
    build)
        install_missing_packages
        build_preset default
        ;;
    run)
        install_missing_packages
        # Only what the demo needs: the program and the emulator library, no tests or benchmarks.
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$jobs" --target gauges
        exec ./build/default/gauges
        ;;
    web)
        install_missing_packages "${web_packages[@]}"
        build_web
        echo "setup: the page is in build/web/; ./setup.sh serve shows it"
        ;;
    serve)
        if [ ! -f build/web/index.html ]; then
            install_missing_packages "${web_packages[@]}"
            build_web
        fi
        shift
        exec python3 emulator/web/serve.py "$@" build/web
        ;;
    test)
        install_missing_packages
        install_missing_packages "${web_packages[@]}"
        # The page first: the normal build's tests include the browser tests against it.
        build_web
        install_test_tooling
        add_i386_architecture
        install_missing_packages "${cross_packages[@]}"
        build_preset ci
        build_preset linux-i386
        build_windows tests
        # A private Wine prefix inside build/, its server kept up while the suites run.
        windows/wine_run.sh --prepare
        trap 'WINEPREFIX=$PWD/build/wine-prefix wineserver -k 2>/dev/null || true' EXIT
        run_tests ci
        tests/demo_runs/demo_runs.sh build/ci repeat 50
        run_tests linux-i386
        run_tests windows-x86_64
        run_tests windows-i686
        build_preset asan
        # The X11 and D-Bus libraries that SDL loads for a display leak on purpose and are
        # unloaded before the leak check can name them, so the window tests run in the normal
        # and the ThreadSanitizer builds, and skip here.
        LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp print_suppressions=0" \
            run_tests asan no-display
        tests/demo_runs/demo_runs.sh build/asan full
        build_preset tsan
        export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/sanitizers/tsan.supp"
        run_tests tsan
        tests/demo_runs/demo_runs.sh build/tsan full
        unset TSAN_OPTIONS
        run_fuzzer
        echo "setup: every test passed (normal, 32-bit Linux, Windows 64- and 32-bit under Wine, AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer, a minute of fuzzing, the page in a browser), and the demo ran whole in each native build"
        ;;
    package)
        install_missing_packages
        build_preset package
        rm -f build/package/*.deb
        cpack --config build/package-build/CPackConfig.cmake -B build/package
        echo "setup: Debian packages in build/package:" build/package/*.deb
        ;;
    windows)
        install_missing_packages
        install_missing_packages "${windows_packages[@]}"
        build_windows
        windows/pack.sh x86_64
        windows/pack.sh i686
        ;;
    *)
        echo "usage: ./setup.sh run | test | build | package | windows | web | serve [--port N]" >&2
        exit 2
        ;;
esac
