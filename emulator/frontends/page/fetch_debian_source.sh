#!/usr/bin/env bash
# Unpacks the source of Debian's zlib and giflib packages into DEST/zlib and DEST/giflib (default
# DEST: build/debian-source), for the page's build. It uses the machine's own Debian archive
# entries as source entries, with a private apt state under DEST, so the machine's apt
# configuration stays as it is; apt checks the files against the archive's signed index as for
# any package.
set -euo pipefail

dest=$(realpath -m "${1:-build/debian-source}")
# A file each unpacked source has, by package.
declare -A marker=([zlib]=inflate.c [giflib]=egif_lib.c)
missing=()
for package in zlib giflib; do
    [ -f "$dest/$package/${marker[$package]}" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

state="$dest/apt"
rm -rf "$state"
mkdir -p "$state/sources" "$state/lists/partial" "$state/cache/archives/partial"
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
    # deb822 entries: the same archives, for source packages.
    sed -e 's/^Types:.*/Types: deb-src/' "$f" >"$state/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb ' "$f" | sed -e 's/^deb /deb-src /' >"$state/sources/$(basename "$f").list" || true
done

apt_private=(-q -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$state/sources"
    -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
    -o "APT::Sandbox::User=root")
apt-get "${apt_private[@]}" update >"$state/update.log" 2>&1 ||
    { cat "$state/update.log" >&2; echo "fetch_debian_source: apt-get update failed" >&2; exit 1; }
for package in "${missing[@]}"; do
    rm -rf "$dest/$package" "$dest/$package"-[0-9]*/
    # The release's own version: a security update's source may not be on every mirror.
    (cd "$dest" && apt-get "${apt_private[@]}" source "$package/bookworm" >"$state/source.log" 2>&1) ||
        { cat "$state/source.log" >&2; echo "fetch_debian_source: apt-get source $package failed" >&2; exit 1; }
    unpacked=("$dest/$package"-[0-9]*/)
    mv "${unpacked[0]}" "$dest/$package"
    echo "fetch_debian_source: Debian's $(basename "$(ls "$dest/${package}"_*.dsc)" .dsc) in $dest/$package"
done
