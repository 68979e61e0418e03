#!/usr/bin/env bash
# One script for a fresh Debian 12 machine: installs what is missing, configures, builds, and
# then runs the demo or the tests.
#
#   ./setup.sh run    build and run the demo (a window when a display opens, otherwise a headless
#                     autopilot run that writes PNG frames into a folder the summary names)
#   ./setup.sh test   build and run every test, in stages (test_stages below): the normal build,
#                     then the sanitizer builds, each followed by whole headless runs of the demo
#                     (tests/demo_runs/), then the fuzzer, the page and the other targets
#   ./setup.sh test native  only the native stages, with only the native packages
#   ./setup.sh build  only install, configure and build
#   ./setup.sh package  a release build, packed as Debian packages into build/package/*.deb
#   ./setup.sh web    build the page (WebAssembly, Debian's emscripten) into build/web/
#   ./setup.sh serve  serve build/web/ on this machine with the headers the page needs
#   ./setup.sh windows  the 32- and 64-bit Windows builds, packed as one zip each into build/dist/
#
# `test` also builds the 32-bit Linux and both Windows targets and runs their suites (Windows
# ones under Wine), and compares their demo runs with the normal build's.
set -euo pipefail

cd "$(dirname "$0")"
command_name=${1:-}

packages=(
    build-essential cmake pkg-config
    zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libagg-dev
    clang libclang-rt-14-dev xvfb xauth libgif-dev xdotool x11-apps openbox file
)

# Windows: Debian's MinGW-w64 compilers and zlib for them, and what unpacks Debian's source
# packages and packs the zips.
windows_packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev zip
)
# The tests of the other targets: Wine (64- and 32-bit), the i686 compiler and the i386 packages
# of multiarch; the 32-bit Linux build made by hand has the benchmarks too (the display engine's
# against Cairo among them; not against AGG, whose i386 package cannot be installed beside the
# amd64 one).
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

# Configures and builds one preset; further arguments go to the configure step.
build_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
}

# The benchmarks are built where someone runs them: the default and normal builds, a 32-bit
# Linux build made by hand, and `./setup.sh windows`. The test stages of the 32-bit Linux and
# Windows builds leave them out, as the sanitizer presets do; the normal build's stage compiles
# every one of them, so none goes unbuilt.
without_benchmarks=-DGAUGES_BUILD_BENCH=OFF
with_benchmarks=-DGAUGES_BUILD_BENCH=ON

# libpng, giflib and SDL2 for Windows from Debian's source packages, then both Windows builds.
# With `tests`, no benchmarks (nor Google Benchmark for them), and SDL2 (by far the slowest to
# build) only for the 64-bit one: the 32-bit suites run headless, and the window under Wine is
# tested with the 64-bit build.
build_windows() {
    for arch in x86_64 i686; do
        if [ "${1:-}" = tests ]; then
            local options=(--without-benchmark)
            [ "$arch" = i686 ] && options+=(--without-sdl2)
            JOBS=$jobs windows/build_dependencies.sh "$arch" "${options[@]}"
            build_preset "windows-$arch" "$without_benchmarks"
        else
            JOBS=$jobs windows/build_dependencies.sh "$arch"
            build_preset "windows-$arch" "$with_benchmarks"
        fi
    done
}

build_web() {
    # emscripten's tools look for Debian's acorn here also when node is not Debian's own.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emulator/frontends/page/fetch_debian_source.sh build/debian-source
    build_preset web
}

# puppeteer-core and pngjs for the browser tests, as package-lock.json pins them; the browser is
# Debian's, so nothing else is downloaded.
install_test_tooling() {
    [ -d node_modules/puppeteer-core ] && [ node_modules/.package-lock.json -nt package-lock.json ] &&
        return 0
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
}

# One fuzzer for a while from its committed seeds (emulator/fuzz/<corpus>/); the corpus it grows
# stays in the build folder. A crash leaves its input as build/fuzz/crash-*.
fuzz_for() {
    local fuzzer=$1 corpus=$2 seconds=$3
    local log=build/fuzz/$fuzzer.log
    mkdir -p "build/fuzz/$corpus"
    cp "emulator/fuzz/$corpus"/* "build/fuzz/$corpus"/
    if ! (cd build/fuzz && "./emulator/fuzz/$fuzzer" -max_len=65536 -close_fd_mask=2 \
        -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$fuzzer.log" 2>&1); then
        tail -n 60 "$log"
        echo "setup: $fuzzer found a crash (its input is build/fuzz/crash-*; see $log)" >&2
        return 1
    fi
    grep -E "DONE|^stat::(number_of_executed_units|average_exec_per_sec)" "$log"
}

# A minute of the emulator's fuzzer (the demo's traffic among its seeds), then half a minute of
# the frame capture reader's and the inspector's views (captures of the demo's screens and of a
# fault among its seeds).
run_fuzzer() {
    build_preset fuzz
    fuzz_for novixemu_fuzz corpus 60
    fuzz_for novixemu_capture_fuzz capture_corpus 30
}

# ctest in one build folder; `no-display` first hides the display, and the remaining arguments go
# to ctest (a label filter, for instance).
run_tests() {
    local preset=$1
    shift
    # A window test needs a display: give it a virtual one when there is none.
    if [ "${1:-}" = "no-display" ]; then
        shift
        env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset "$preset" -j "$jobs" "$@"
    elif [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset "$preset" -j "$jobs" "$@"
    else
        ctest --preset "$preset" -j "$jobs" "$@"
    fi
}

# What each stage of `./setup.sh test` does. The normal build's suites leave the page's browser
# tests and the comparisons with the other targets to stages of their own (ctest labels `browser`
# and `cross_target`), so that they need nothing but the native packages.
install_other_target_packages() {
    install_missing_packages "${web_packages[@]}"
    install_test_tooling
    add_i386_architecture
    install_missing_packages "${cross_packages[@]}"
}
test_ci() { run_tests ci --label-exclude '^(browser|cross_target)$'; }
demo_runs_ci() { tests/demo_runs/demo_runs.sh build/ci repeat 50; }
test_asan() {
    # The X11 and D-Bus libraries that SDL loads for a display leak on purpose and are unloaded
    # before the leak check can name them, so the window tests run in the normal and the
    # ThreadSanitizer builds, and skip here.
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp print_suppressions=0" \
        run_tests asan no-display
}
demo_runs_asan() { tests/demo_runs/demo_runs.sh build/asan full; }
tsan_options="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/sanitizers/tsan.supp"
test_tsan() { TSAN_OPTIONS=$tsan_options run_tests tsan; }
demo_runs_tsan() { TSAN_OPTIONS=$tsan_options tests/demo_runs/demo_runs.sh build/tsan full; }
test_page() { run_tests ci --label-regex '^browser$'; }
test_linux_i386() { run_tests linux-i386; }
# A private Wine prefix inside build/, its server kept up while the suites run.
test_windows() {
    windows/wine_run.sh --prepare
    run_tests "windows-$1"
}
test_windows_x86_64() { test_windows x86_64; }
test_windows_i686() { test_windows i686; }
test_cross_target() {
    windows/wine_run.sh --prepare
    run_tests ci --label-regex '^cross_target$'
}

# The stages of `./setup.sh test`, in the order they run: its name, the stages it needs (a stage
# whose need did not pass is skipped), the function that runs it, and whether `test native` runs
# it too. The native ones come first, so their results arrive before the other targets' packages
# are installed.
test_stages=(
    "native packages||install_missing_packages|native"
    "normal build|native packages|build_preset ci|native"
    "normal tests|normal build|test_ci|native"
    "normal demo runs|normal build|demo_runs_ci|native"
    "AddressSanitizer build|native packages|build_preset asan|native"
    "AddressSanitizer tests|AddressSanitizer build|test_asan|native"
    "AddressSanitizer demo runs|AddressSanitizer build|demo_runs_asan|native"
    "ThreadSanitizer build|native packages|build_preset tsan|native"
    "ThreadSanitizer tests|ThreadSanitizer build|test_tsan|native"
    "ThreadSanitizer demo runs|ThreadSanitizer build|demo_runs_tsan|native"
    "fuzzing|native packages|run_fuzzer|all"
    "other targets' packages||install_other_target_packages|all"
    "page build|other targets' packages|build_web|all"
    "page in Chromium|page build,normal build|test_page|all"
    "32-bit Linux build|other targets' packages|build_preset linux-i386 $without_benchmarks|all"
    "32-bit Linux tests|32-bit Linux build|test_linux_i386|all"
    "Windows builds|other targets' packages|build_windows tests|all"
    "64-bit Windows tests under Wine|Windows builds|test_windows_x86_64|all"
    "32-bit Windows tests under Wine|Windows builds|test_windows_i686|all"
    "other targets against the normal build|normal build,32-bit Linux build,Windows builds|test_cross_target|all"
)

# The arguments after the first, joined by the first.
joined() {
    local separator=$1 first=$2
    shift 2
    printf '%s' "$first" "${@/#/$separator}"
}

# Seconds as 4m07s (or 37s).
duration() {
    if [ "$1" -ge 60 ]; then
        printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
    else
        printf '%ds' "$1"
    fi
}

# Runs the stages of the selection (`all` or `native`): each says its name when it starts and its
# time when it ends; a failing stage does not stop the ones that do not need it. The last line
# names the stages that failed, or says that all passed; the status is 1 when one failed.
run_every_stage() {
    local selection=$1
    local -A result=()
    local -a chosen=() times=() failed=() skipped=()
    local entry name needs action scope need
    for entry in "${test_stages[@]}"; do
        IFS='|' read -r name needs action scope <<<"$entry"
        if [ "$selection" = all ] || [ "$scope" = native ]; then
            chosen+=("$entry")
        fi
    done
    if [ "$selection" = all ]; then
        trap 'WINEPREFIX=$PWD/build/wine-prefix wineserver -k 2>/dev/null || true' EXIT
    fi
    local count=${#chosen[@]} number=0 started=$SECONDS
    for entry in "${chosen[@]}"; do
        IFS='|' read -r name needs action scope <<<"$entry"
        number=$((number + 1))
        local missing=""
        IFS=',' read -ra need_list <<<"$needs"
        for need in "${need_list[@]}"; do
            if [ "${result[$need]:-}" != passed ]; then
                missing=$need
                break
            fi
        done
        if [ -n "$missing" ]; then
            echo "setup: [$number/$count] $name: skipped, it needs '$missing', which did not pass"
            result[$name]=skipped
            skipped+=("$name")
            continue
        fi
        echo "setup: [$number/$count] $name ..."
        local stage_start=$SECONDS status=0
        # A subshell of its own, outside any condition, so that `set -e` holds within the stage.
        set +e
        (
            set -e
            $action
        )
        status=$?
        set -e
        local took
        took=$(duration $((SECONDS - stage_start)))
        times+=("$name $took")
        if [ "$status" -eq 0 ]; then
            echo "setup: [$number/$count] $name passed in $took"
            result[$name]=passed
        else
            echo "setup: [$number/$count] $name FAILED (status $status) after $took" >&2
            result[$name]=failed
            failed+=("$name")
        fi
    done
    local total
    total=$(duration $((SECONDS - started)))
    echo "setup: times: $(joined ', ' "${times[@]}")"
    if [ ${#failed[@]} -gt 0 ]; then
        local line="setup: FAILED: $(joined ', ' "${failed[@]}")"
        [ ${#skipped[@]} -gt 0 ] && line+="; skipped for it: $(joined ', ' "${skipped[@]}")"
        echo "$line ($((count - ${#failed[@]} - ${#skipped[@]})) of $count stages passed, $total)" >&2
        return 1
    fi
    if [ "$selection" = native ]; then
        echo "setup: all $count native stages passed in $total (the normal build, AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer, and the demo run whole in each); ./setup.sh test adds the fuzzer, the page in a browser, 32-bit Linux and Windows under Wine"
    else
        echo "setup: all $count stages passed in $total (normal, AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer, each with whole demo runs, a minute and a half of fuzzing, the page in a browser, 32-bit Linux, Windows 64- and 32-bit under Wine, and the other targets against the normal build)"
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
        exec python3 emulator/frontends/page/serve.py "$@" build/web
        ;;
    test)
        case "${2:-}" in
            "") run_every_stage all ;;
            native) run_every_stage native ;;
            *)
                echo "setup: unknown test selection '${2}': expected nothing (every stage) or native" >&2
                exit 2
                ;;
        esac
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
