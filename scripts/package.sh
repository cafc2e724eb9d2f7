#!/usr/bin/env bash
# Builds the Debian package tessivane_<version>_<arch>.deb: the VST 2 plug-in in /usr/lib/vst,
# the LV2 bundle in /usr/lib/lv2, the CLAP and VST 3 builds in /usr/lib/clap and /usr/lib/vst3
# where the build has them, and the tool in /usr/bin.
#
#   scripts/package.sh                      configure and build build/package (Release), package
#                                           into out/
#   scripts/package.sh --build-dir DIR      package an existing build folder (its binaries are
#                                           stripped in the package), e.g. build/release
#   scripts/package.sh --output DIR         put the .deb into DIR (default out/)
#
# What goes in is what `cmake --install` installs under the prefix /usr; anything outside the
# plug-in folders and /usr/bin/tessivane (a test or benchmark binary, say) stops the script.
# Dependencies: dpkg-shlibdeps on every binary, plus fonts-liberation (the editor's text font,
# which no binary links). Needs dpkg-dev (dpkg-shlibdeps) and binutils (strip).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$here/$1" ;; esac; }

build_dir=""
output="$root/out"
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build_dir=$(absolute "$2"); shift 2 ;;
        --output) output=$(absolute "$2"); shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
fail() { echo "package.sh: $*" >&2; exit 1; }

if [ -z "$build_dir" ]; then
    scripts/install-deps.sh
    build_dir=$root/build/package
    # Every option is given, so that the folder is a plain release build whatever it held.
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVANE_SANITIZE= \
        -DTESSIVANE_BUILD_TESTS=OFF -DTESSIVANE_BUILD_BENCH=OFF -DTESSIVANE_BUILD_GUI=ON \
        -DTESSIVANE_VST_INSTALL_DIR=lib/vst -DTESSIVANE_LV2_INSTALL_DIR=lib/lv2 >/dev/null
    cmake --build "$build_dir"
fi
for command in dpkg-deb dpkg-shlibdeps strip; do
    command -v "$command" >/dev/null || fail "$command is missing (apt-get install dpkg-dev binutils)"
done
build_dir=$(cd "$build_dir" && pwd)
cache=$build_dir/CMakeCache.txt
[ -f "$cache" ] || fail "$build_dir is no CMake build folder"
grep -q '^TESSIVANE_SANITIZE:STRING=$' "$cache" || fail "$build_dir is a sanitizer build; package a plain one"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
[ -n "$version" ] || fail "no project version in $cache"
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
DESTDIR=$stage cmake --install "$build_dir" --prefix /usr >/dev/null

# Only the product: the tool and the plug-in folders hosts search.
unexpected=$(cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | grep -Ev \
    '^usr/bin/tessivane$|^usr/lib/vst/[^/]+\.so$|^usr/lib/lv2/[^/]+\.lv2/[^/]+$|^usr/lib/clap/[^/]+\.clap$|^usr/lib/vst3/[^/]+\.vst3/' || true)
[ -z "$unexpected" ] || fail "the install holds files that are no part of the package:
$unexpected"
[ -f "$stage/usr/lib/vst/tessivane.so" ] || fail "the install has no usr/lib/vst/tessivane.so"
[ -f "$stage/usr/bin/tessivane" ] || fail "the install has no usr/bin/tessivane"
[ -f "$stage/usr/lib/lv2/tessivane.lv2/manifest.ttl" ] || fail "the install has no LV2 bundle"

# As Debian ships binaries: stripped, and with the usual modes.
binaries=$(cd "$stage" && find usr -type f \( -name '*.so' -o -path 'usr/bin/*' \) | sort)
for binary in $binaries; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/$binary"
done
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
for binary in $binaries; do chmod 0755 "$stage/$binary"; done
install -D -m 0644 packaging/copyright "$stage/usr/share/doc/tessivane/copyright"

# Dependencies of every binary, as dpkg-shlibdeps finds them (it reads debian/control).
mkdir -p "$work/shlibs/debian"
printf 'Source: tessivane\n\nPackage: tessivane\nArchitecture: any\n' >"$work/shlibs/debian/control"
shlibs=$(cd "$work/shlibs" && for binary in $binaries; do printf -- '-e%s\n' "$stage/$binary"; done |
    xargs dpkg-shlibdeps -O 2>"$work/shlibdeps.log") || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
depends=$(sed -n 's/^shlibs:Depends=//p' <<<"$shlibs")
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f | sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: tessivane
Version: $version
Architecture: $arch
Maintainer: Brassmarrow <tessivane@brassmarrow.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends, fonts-liberation
Section: sound
Priority: optional
Description: stereo reverb as VST 2 and LV2 plug-ins, with a command-line host
 Tessivane is a stereo reverb with sixteen parameters and sixteen factory
 programs: pre-delay, shelving equaliser, an optional split into three bands
 that decay apart, and dense diffusing tanks. It comes as a Linux VST 2
 plug-in (/usr/lib/vst/tessivane.so) and an LV2 bundle
 (/usr/lib/lv2/tessivane.lv2), both with their own editor, and with
 tessivane, a command-line host that renders audio files through the
 reverb, measures its response and draws its editor.
CONTROL
chmod 0644 "$stage/DEBIAN/control"

mkdir -p "$output"
deb=$(cd "$output" && pwd)/tessivane_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
