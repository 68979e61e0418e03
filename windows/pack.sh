#!/usr/bin/env bash
# Packs the Windows build of one architecture into a zip for Windows users: gauges.exe,
# novixemu.dll, the window module novixemu-window.dll and the command-line tool novixemu.exe
# (everything else is linked in), the project's LICENSE and the licences of what is linked in,
# and a short README that says which architecture this is and what every file is for (packing
# fails if it leaves one out), all with CR LF line ends.
#
#   windows/pack.sh ARCH   (i686 or x86_64; after `cmake --build --preset windows-ARCH`)
set -euo pipefail
arch=${1:?usage: windows/pack.sh i686|x86_64}
case "$arch" in
    x86_64) bits=64 ;;
    i686) bits=32 ;;
    *)
        echo "pack: unknown architecture '$arch': expected i686 or x86_64" >&2
        exit 2
        ;;
esac
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/windows-$arch
deps=$repo/build/windows-deps/$arch
name=veltra-gauges-windows-$arch
stage=$repo/build/dist/$name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage/licences"

# Without their debug information: a user runs them, a developer has the build folder.
for file in gauges.exe novixemu.dll novixemu-window.dll novixemu.exe; do
    "$arch-w64-mingw32-strip" -o "$stage/$file" "$build/$file"
done
sed -e "s/@BITS@/$bits/g" -e 's/$/\r/' "$repo/windows/README.txt" >"$stage/README.txt"
sed 's/$/\r/' "$repo/LICENSE" >"$stage/LICENSE.txt"
cp "$deps/licences/libpng.txt" "$deps/licences/giflib.txt" "$deps/licences/SDL2.txt" \
    "$stage/licences/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-runtime.txt"
cp "$repo/emulator/render/FONT_LICENSE" "$stage/licences/fonts.txt"
for licence in "$stage"/licences/*.txt; do
    sed -i 's/\r*$/\r/' "$licence"
done
# A user opens README.txt to learn what each file is: it names every one.
unlisted=()
while IFS= read -r file; do
    grep -qF "$(basename "$file")" "$stage/README.txt" || unlisted+=("$file")
done < <(cd "$stage" && find . -mindepth 1 | sed 's|^\./||')
if [ ${#unlisted[@]} -gt 0 ]; then
    echo "pack: windows/README.txt does not list ${unlisted[*]}: say what each is for" >&2
    exit 1
fi
(cd "$repo/build/dist" && zip -q -r -9 "$name.zip" "$name")
echo "$repo/build/dist/$name.zip"
