# shellcheck shell=bash
# Sourced by the tests of the library as it is installed (install_test.sh, package_test.sh,
# readme_test.sh): the arguments they take, a scratch folder, and what each checks of an
# installed copy: hello built with pkg-config and compared with its reviewed picture, and the
# template project made with `novixemu new`, built and screen-tested, also failing on a
# changed pixel.
#   <script> BUILD_DIR SOURCE_DIR CHANGE_PIXEL
# shellcheck disable=SC2034 # build is for the scripts that source this one
build=$1 source=$2 change_pixel=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
test_name=$(basename "$0" .sh)
work=$(mktemp -d "${TMPDIR:-/tmp}/novixemu-$test_name-XXXXXX")
trap 'rm -rf "$work"' EXIT
release=$(sed -n 's/^#define NOVIXEMU_VERSION_STRING "\(.*\)"$/\1/p' \
    "$source/emulator/include/novixemu.h")

fail() {
    echo "$test_name: $*" >&2
    exit 1
}

# The folder of libnovixemu.so.<release> under $1; fails when there is none.
library_folder() {
    local library
    library=$(find "$1" -name "libnovixemu.so.$release")
    [ -n "$library" ] || fail "no libnovixemu.so.$release under $1"
    dirname "$library"
}

# Builds hello.c ($1) with the plain compiler line the pkg-config file gives (PKG_CONFIG_* set by
# the caller), runs it headless with its touch script and compares its frame 60 with the reviewed
# picture, with the installed tool ($2). LD_LIBRARY_PATH, when the caller sets it, finds the
# library; otherwise the link line's RPATH must.
build_and_run_hello() {
    local tool=$2 frames=$work/hello-frames
    # shellcheck disable=SC2046 # the flags are separate words
    ${CC:-cc} -std=c11 -Wall -Wextra -Werror "$1" $(pkg-config --cflags --libs novixemu) \
        -o "$work/hello" || fail "hello.c does not build with pkg-config"
    NOVIXEMU_FRONTEND=headless NOVIXEMU_TOUCH="$here/hello.touch" NOVIXEMU_CAPTURE="$frames" \
        NOVIXEMU_CAPTURE_FRAMES=60 NOVIXEMU_STATS=0 "$work/hello" 2>"$work/hello.log" ||
        fail "the installed hello: $(cat "$work/hello.log")"
    "$tool" compare "$frames/frame-000060.png" "$here/ref_imgs/hello/frame-000060.png" \
        >"$work/compare.log" || fail "hello's frame 60: $(cat "$work/compare.log")"
}

# `novixemu new`, then the template project built against the installed package (CMake finds it
# through CMAKE_PREFIX_PATH=$1) and its screen test: passing, failing on one changed pixel with
# the pixel named and the _err and _diff pictures written, rewritten with
# NOVIXEMU_UPDATE_REFERENCES=1, and passing again. $2 is the installed tool.
check_template() {
    local prefix=$1 tool=$2 project=$work/my_screens
    "$tool" new "$project" >"$work/new.log" || fail "novixemu new: $(cat "$work/new.log")"
    cmake -S "$project" -B "$project/build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=Release >"$work/template.log" 2>&1 ||
        fail "the template does not configure: $(cat "$work/template.log")"
    cmake --build "$project/build" >>"$work/template.log" 2>&1 ||
        fail "the template does not build: $(cat "$work/template.log")"
    ctest --test-dir "$project/build" --output-on-failure >"$work/ctest.log" 2>&1 ||
        fail "the template's screen test fails: $(cat "$work/ctest.log")"

    local reference=$project/tests/references/walkthrough/frame-000036.png
    "$change_pixel" "$reference" 100 50
    if ctest --test-dir "$project/build" --output-on-failure >"$work/ctest.log" 2>&1; then
        fail "the screen test passes with pixel (100, 50) of $reference changed"
    fi
    grep -q "1 pixel differs, the first at (100, 50)" "$work/ctest.log" ||
        fail "the failing screen test does not name pixel (100, 50): $(cat "$work/ctest.log")"
    local output=$project/build/novixemu-screen-tests/walkthrough
    for picture in frame-000036_err.png frame-000036_diff.png; do
        [ -f "$output/$picture" ] || fail "the failing screen test left no $output/$picture"
        grep -q "$picture" "$work/ctest.log" || fail "the failure does not name $picture"
    done
    NOVIXEMU_UPDATE_REFERENCES=1 ctest --test-dir "$project/build" >"$work/ctest.log" 2>&1 ||
        fail "NOVIXEMU_UPDATE_REFERENCES=1 does not rewrite the references: $(cat "$work/ctest.log")"
    ctest --test-dir "$project/build" --output-on-failure >"$work/ctest.log" 2>&1 ||
        fail "the screen test fails after its references were rewritten: $(cat "$work/ctest.log")"
}
