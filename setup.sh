#!/usr/bin/env bash
# One script for a fresh Debian 12 machine: installs what is missing, configures, builds, and
# then runs the demo or the tests.
#
#   ./setup.sh run    build and run the demo (a window when a display opens, otherwise a headless
#                     autopilot run that writes PNG frames into a folder the summary names)
#   ./setup.sh test   build and run every test: the normal build, then the sanitizer builds
#   ./setup.sh build  only install, configure and build
#   ./setup.sh package  a release build, packed as Debian packages into build/package/*.deb
set -euo pipefail

cd "$(dirname "$0")"
command_name=${1:-}

packages=(
    build-essential cmake pkg-config
    zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
    clang libclang-rt-14-dev xvfb xauth libgif-dev xdotool file
)

install_missing_packages() {
    local missing=()
    for p in "${packages[@]}"; do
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
    test)
        install_missing_packages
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
        echo "setup: every test passed (normal, AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer)"
        ;;
    package)
        install_missing_packages
        build_preset package
        rm -f build/package/*.deb
        cpack --config build/package-build/CPackConfig.cmake -B build/package
        echo "setup: Debian packages in build/package:" build/package/*.deb
        ;;
    *)
        echo "usage: ./setup.sh run | test | build | package" >&2
        exit 2
        ;;
esac
