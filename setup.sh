#!/usr/bin/env bash
# One script for a fresh Debian 12 machine: installs what is missing, configures, builds, and
# then runs the demo or the tests.
#
#   ./setup.sh run    build and run the demo (a window when a display opens, otherwise a headless
#                     autopilot run that writes PNG frames into a folder the summary names)
#   ./setup.sh test   build and run every test: the normal build, then the sanitizer builds
#   ./setup.sh build  only install, configure and build
#   ./setup.sh package  a release build, packed as Debian packages into build/package/*.deb
#   ./setup.sh web    build the page (WebAssembly, Debian's emscripten) into build/web/
#   ./setup.sh serve  serve build/web/ on this machine with the headers the page needs
set -euo pipefail

cd "$(dirname "$0")"
command_name=${1:-}

packages=(
    build-essential cmake pkg-config
    zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
    clang libclang-rt-14-dev xvfb xauth file
)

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

build_web() {
    # emscripten's tools look for Debian's acorn here also when node is not Debian's own.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emulator/web/fetch_zlib_source.sh build/debian-source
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
        build_preset default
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
        build_preset ci
        run_tests ci
        build_preset asan
        # The X11 and D-Bus libraries that SDL loads for a display leak on purpose and are
        # unloaded before the leak check can name them, so the window tests run in the normal
        # and the ThreadSanitizer builds, and skip here.
        LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp print_suppressions=0" \
            run_tests asan no-display
        build_preset tsan
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/sanitizers/tsan.supp" \
            run_tests tsan
        run_fuzzer
        echo "setup: every test passed (normal, AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer, a minute of fuzzing, the page in a browser)"
        ;;
    package)
        install_missing_packages
        build_preset package
        rm -f build/package/*.deb
        cpack --config build/package-build/CPackConfig.cmake -B build/package
        echo "setup: Debian packages in build/package:" build/package/*.deb
        ;;
    *)
        echo "usage: ./setup.sh run | test | build | package | web | serve [--port N]" >&2
        exit 2
        ;;
esac
