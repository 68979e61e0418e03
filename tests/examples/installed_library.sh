# shellcheck shell=bash
# Sourced by install_test.sh and package_test.sh, which check the library as it is installed:
# the arguments both take, a scratch folder, and hello built and run against an installed copy.
#   <script> BUILD_DIR SOURCE_DIR COMPARE_PICTURE
# shellcheck disable=SC2034 # build is for the scripts that source this one
build=$1 source=$2 compare_picture=$3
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
# the caller), runs it with the library from $2 and compares its picture.
build_and_run_hello() {
    # shellcheck disable=SC2046 # the flags are separate words
    ${CC:-cc} -std=c11 -Wall -Wextra -Werror "$1" $(pkg-config --cflags --libs novixemu) \
        -o "$work/hello"
    LD_LIBRARY_PATH=$2 bash "$here/run_example.sh" "$compare_picture" "$work/hello" \
        "$here/hello.touch" "$here/ref_imgs" hello
}
