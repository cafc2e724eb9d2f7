#!/usr/bin/env bash
# The Debian package, built from the build folder under test by scripts/package.sh:
#   package_test.sh contents   REPO BUILD            its file list and fields (dpkg-deb -c, -f)
#   package_test.sh clean-root REPO BUILD            installed into a fresh Debian 12 root without
#                                                    the build packages, used, then removed
#   package_test.sh ardour     REPO BUILD REALHOST   installed in a copy of this machine's root, found
#                                                    by Ardour's headless scan in /usr/lib/vst and
#                                                    /usr/lib/lv2, then removed
# The installs run in a container of the test's own: a mount namespace with an overlay whose
# writes go to memory, so the machine's own files and package database stay as they are. Where
# no container can be made (not root, no namespaces or overlays), `ardour` installs for real on a
# throwaway CI box (CI=true) and every other case is skipped (status 77) with the reason.
set -euo pipefail
mode=$1 repo=$2 build=$3 realhost=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

deb=$("$repo/scripts/package.sh" --build-dir "$build" --output "$work") || fail "scripts/package.sh failed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "tessivane_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

# ---- The container: the tree `lower` under an overlay kept in memory, entered by chroot.
# Prints nothing and answers 0 where this machine can make one.
can_contain() {
    [ "$(id -u)" -eq 0 ] || return 1
    command -v unshare >/dev/null && command -v chroot >/dev/null || return 1
    unshare --mount --propagation private sh -c '
        mount -t tmpfs tmpfs "$1" && mkdir "$1/u" "$1/w" "$1/m" &&
        mount -t overlay overlay -o "lowerdir=/,upperdir=$1/u,workdir=$1/w" "$1/m"' sh "$work/probe" \
        >/dev/null 2>&1 || return 1
}
mkdir -p "$work/probe"

# in_container LOWER SCRIPT: runs SCRIPT (bash, in the chroot, with the .deb and every file of
# $work/carry in /tmp) in a container over LOWER, with this machine's apt archives readable as the
# container's cache. Answers SCRIPT's status.
mkdir -p "$work/carry"
in_container() {
    local lower=$1 script=$2
    mkdir -p "$work/ns"
    cp "$deb" "$work/carry/tessivane.deb"
    printf '%s\n' "$script" >"$work/carry/inside.sh"
    unshare --mount --pid --fork --propagation private bash -euo pipefail -c '
        ns=$1 lower=$2 work=$3
        mount -t tmpfs tmpfs "$ns"
        mkdir -p "$ns/upper" "$ns/work" "$ns/root" "$ns/cache-upper" "$ns/cache-work"
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$ns/upper,workdir=$ns/work" "$ns/root"
        root=$ns/root
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs tmpfs "$root/tmp"
        # The real-host tool, wherever the checkout is (under /tmp it would be hidden).
        if [ -n "${REALHOST_DIR:-}" ]; then
            mkdir -p "$root/opt/tessivane-realhost"
            mount --bind "$REALHOST_DIR" "$root/opt/tessivane-realhost"
        fi
        if [ -d /var/cache/apt/archives ] && [ "$lower" != / ]; then
            mkdir -p "$root/var/cache/apt/archives"
            mount -t overlay overlay -o "lowerdir=/var/cache/apt/archives,upperdir=$ns/cache-upper,workdir=$ns/cache-work" \
                "$root/var/cache/apt/archives"
        fi
        [ "$lower" = / ] || cp /etc/resolv.conf "$root/etc/resolv.conf"
        cp "$work"/carry/* "$root/tmp/"
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp CI="${CI:-}" \
            REALHOST=/opt/tessivane-realhost/"$(basename "${REALHOST_FILE:-realhost.sh}")" \
            DEBIAN_FRONTEND=noninteractive bash -euo pipefail /tmp/inside.sh
    ' sh "$work/ns" "$lower" "$work"
}

# Checks run inside a root after `apt-get install`: what dpkg installed, and that removing the
# package takes all of it.
removal_check='
listed=$(dpkg -L tessivane)
apt-get remove -y -q tessivane >/tmp/remove.log 2>&1 || { cat /tmp/remove.log; echo "FAIL: apt-get remove"; exit 1; }
status=$(dpkg-query -W -f="\${db:Status-Status}" tessivane 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || { echo "FAIL: after apt-get remove the package is $status"; exit 1; }
left=""
while read -r path; do
    if [ -d "$path" ]; then [ -z "$(ls -A "$path")" ] && left="$left $path (empty folder)"
    elif [ -e "$path" ] || [ -L "$path" ]; then left="$left $path"; fi
done <<<"$listed"
for path in /usr/lib/vst/tessivane.so /usr/lib/lv2/tessivane.lv2 /usr/bin/tessivane /usr/share/doc/tessivane; do
    [ -e "$path" ] && left="$left $path"
done
ls /var/lib/dpkg/info/tessivane.* >/dev/null 2>&1 && left="$left /var/lib/dpkg/info/tessivane.*"
[ -z "$left" ] || { echo "FAIL: apt-get remove left:$left"; exit 1; }
echo "removed: nothing of the package is left"
'

case "$mode" in
contents)
    # ---- Fields: name, version, architecture; dependencies from the binaries plus the font.
    [ "$(dpkg-deb -f "$deb" Package)" = tessivane ] || fail "Package field"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb -f "$deb" Version), not $version"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture field"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
    for needed in libc6 libstdc++6 libgcc-s1 libcairo2 libfontconfig1 libx11-6 libsndfile1 libfftw3-double3 fonts-liberation; do
        grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
    done
    grep -q -- '-dev$' <<<"$names" && fail "Depends names a build package: $depends"
    grep -q '^libc6 (>= ' <<<"$(tr ',' '\n' <<<"$depends" | sed 's/^ *//')" || fail "libc6 without the version dpkg-shlibdeps gives"
    # No maintainer scripts: nothing runs at install or removal, so a user's own files stay.
    control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
    [ "$control" = "control md5sums " ] || fail "control archive holds: $control"

    # ---- Files: exactly the product, root's, with a binary's or a data file's mode.
    listing=$(dpkg-deb -c "$deb")
    paths=$(awk '{ print $6 }' <<<"$listing" | sed 's|^\./||; s|/$||' | grep -v '^$' | sort)
    expected=$(sort <<'LIST'
usr
usr/bin
usr/bin/tessivane
usr/lib
usr/lib/lv2
usr/lib/lv2/tessivane.lv2
usr/lib/lv2/tessivane.lv2/manifest.ttl
usr/lib/lv2/tessivane.lv2/presets.ttl
usr/lib/lv2/tessivane.lv2/tessivane.ttl
usr/lib/lv2/tessivane.lv2/tessivane_dsp.so
usr/lib/lv2/tessivane.lv2/tessivane_ui.so
usr/lib/vst
usr/lib/vst/tessivane.so
usr/share
usr/share/doc
usr/share/doc/tessivane
usr/share/doc/tessivane/copyright
LIST
)
    # The CLAP and VST 3 builds, where this build has them, and nothing else beside.
    extra=$(comm -13 <(echo "$expected") <(echo "$paths") | grep -Ev '^usr/lib/(clap|vst3)(/|$)' || true)
    missing=$(comm -23 <(echo "$expected") <(echo "$paths"))
    [ -z "$missing" ] || fail "the package lacks: $missing"
    [ -z "$extra" ] || fail "the package holds what is no part of it: $extra"
    for format in clap vst3; do
        while read -r built; do
            [ -n "$built" ] || continue
            grep -qx "usr/lib/$format/$(basename "$built")" <<<"$paths" ||
                fail "the build has $built, the package no usr/lib/$format/$(basename "$built")"
        done <<<"$(find "$build" -maxdepth 3 -name "*.$format" -not -path '*/CMakeFiles/*' 2>/dev/null)"
    done
    while read -r mode_bits owner _ _ _ path; do
        path=${path#./}
        [ "$owner" = root/root ] || fail "./$path belongs to $owner"
        case "$path" in
            ""|*/) [ "$mode_bits" = drwxr-xr-x ] || fail "$path is $mode_bits" ;;
            usr/bin/*|*.so) [ "$mode_bits" = -rwxr-xr-x ] || fail "$path is $mode_bits" ;;
            *) [ "$mode_bits" = -rw-r--r-- ] || fail "$path is $mode_bits" ;;
        esac
    done <<<"$listing"
    for binary in usr/bin/tessivane usr/lib/vst/tessivane.so; do
        dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$binary" >"$work/binary"
        readelf -S "$work/binary" | grep -qF '.symtab' && fail "$binary is not stripped"
    done
    echo "PASS: $(basename "$deb"): $(wc -l <<<"$paths") paths, the product only, Depends as expected"
    ;;

clean-root)
    can_contain || skip "this machine cannot make a container (root, mount namespaces and overlays are needed)"
    command -v mmdebstrap >/dev/null || skip "mmdebstrap is missing (scripts/install-deps.sh --test installs it)"
    # A Debian 12 minimal root, made once per build folder from this machine's apt sources.
    base=$build/package-test/debian12-root
    if [ ! -d "$base" ]; then
        sources=()
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] && grep -Eq '^(deb |Types:)' "$file" && sources+=("$file")
        done
        mkdir -p "$build/package-test"
        rm -rf "$base.new"
        mmdebstrap --variant=minbase --mode=root --format=directory --quiet bookworm "$base.new" "${sources[@]}" \
            >"$work/mmdebstrap.log" 2>&1 || { tail -5 "$work/mmdebstrap.log"; skip "cannot make a Debian 12 root (mmdebstrap failed; no mirror?)"; }
        mv "$base.new" "$base"
    fi
    # The installed tool must draw the editor as the build's own does: same code, same font.
    "$build/bin/tessivane" snapshot "$work/carry/expected.png" >/dev/null || fail "the build's own tool cannot draw the editor"
    status=0
    in_container "$base" '
build_packages="cmake g++ gcc pkg-config ninja-build libcairo2-dev libsndfile1-dev libx11-dev libfftw3-dev lv2-dev"
for package in $build_packages; do
    dpkg-query -W -f="\${db:Status-Status}" "$package" 2>/dev/null | grep -q "^installed" &&
        { echo "FAIL: the root holds the build package $package"; exit 1; }
done
apt-get update -q >/tmp/update.log 2>&1 || { cat /tmp/update.log; echo "SKIP: no package mirror"; exit 77; }
apt-get install -y -q --no-install-recommends /tmp/tessivane.deb >/tmp/install.log 2>&1 ||
    { tail -20 /tmp/install.log; echo "FAIL: apt-get install ./tessivane.deb"; exit 1; }
echo "installed: $(grep -c "^Unpacking" /tmp/install.log) packages unpacked"
for package in $build_packages; do
    dpkg-query -W -f="\${db:Status-Status}" "$package" 2>/dev/null | grep -q "^installed" &&
        { echo "FAIL: installing the package brought in $package"; exit 1; }
done
for binary in /usr/bin/tessivane /usr/lib/vst/tessivane.so /usr/lib/lv2/tessivane.lv2/*.so; do
    missing=$(ldd "$binary" | grep "not found" || true)
    [ -z "$missing" ] || { echo "FAIL: $binary needs what the package does not bring: $missing"; exit 1; }
done
info=$(tessivane info) || { echo "FAIL: tessivane info"; exit 1; }
grep -qx "plug-in      /usr/lib/vst/tessivane.so" <<<"$info" || { echo "FAIL: the tool did not find the installed plug-in:"; echo "$info" | head -3; exit 1; }
tessivane render /tmp/demo.flac >/dev/null || { echo "FAIL: tessivane render"; exit 1; }
tessivane snapshot /tmp/panel.png >/dev/null || { echo "FAIL: tessivane snapshot"; exit 1; }
cmp -s /tmp/panel.png /tmp/expected.png ||
    { echo "FAIL: the installed tool draws the editor otherwise than the build (fonts-liberation?)"; exit 1; }
echo "used: info found /usr/lib/vst/tessivane.so; render ran; snapshot drew the panel as the build does"
'"$removal_check" || status=$?
    [ "$status" -eq 77 ] && skip "no package mirror for the root's dependencies"
    [ "$status" -eq 0 ] || fail "inside the Debian 12 root (see above)"
    echo "PASS: installed into a Debian 12 root without the build packages, used and removed"
    ;;

ardour)
    [ -x "$realhost" ] || skip "the real-host tool is not at $realhost"
    script='
cd /tmp
apt-get install -y -q --no-install-recommends /tmp/tessivane.deb >/tmp/install.log 2>&1 ||
    { tail -20 /tmp/install.log; echo "FAIL: apt-get install ./tessivane.deb"; exit 1; }
"$REALHOST" --no-reload --tail 1 --output /tmp/vst.wav /usr/lib/vst/tessivane.so >/tmp/vst.log 2>&1 ||
    { tail -20 /tmp/vst.log; echo "FAIL: Ardour with /usr/lib/vst/tessivane.so"; exit 1; }
grep -F "[realhost] scan.result: " /tmp/vst.log | grep -qF "name=\"Tessivane\" creator=\"Brassmarrow\"" ||
    { grep -F scan /tmp/vst.log; echo "FAIL: Ardour did not scan the installed VST 2 plug-in"; exit 1; }
grep -qF "RESULT: output differs from input: yes; signal after the input ended: yes" /tmp/vst.log ||
    { tail -5 /tmp/vst.log; echo "FAIL: no reverb from the installed VST 2 plug-in"; exit 1; }
echo "Ardour: $(grep -F "[realhost] plug-in:" /tmp/vst.log)"
"$REALHOST" --no-reload --tail 1 --output /tmp/lv2.wav --lv2 urn:brassmarrow:tessivane >/tmp/lv2.log 2>&1 ||
    { tail -20 /tmp/lv2.log; echo "FAIL: Ardour with the installed LV2 bundle"; exit 1; }
grep -qxF "[realhost] scan.lv2.bundle: /usr/lib/lv2/tessivane.lv2" /tmp/lv2.log ||
    { grep -F scan.lv2 /tmp/lv2.log; echo "FAIL: Ardour did not find the LV2 bundle in /usr/lib/lv2"; exit 1; }
grep -qF "RESULT: output differs from input: yes; signal after the input ended: yes" /tmp/lv2.log ||
    { tail -5 /tmp/lv2.log; echo "FAIL: no reverb from the installed LV2 bundle"; exit 1; }
echo "Ardour: $(grep -F "scan.lv2.bundle" /tmp/lv2.log)"
'"$removal_check"
    if can_contain; then
        REALHOST_DIR=$(dirname "$(realpath "$realhost")") REALHOST_FILE=$(basename "$realhost") \
            in_container / "$script" || fail "inside the container (see above)"
        echo "PASS: installed (in a container over this machine's root), found by Ardour in /usr/lib/vst and /usr/lib/lv2, removed"
    elif [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
        # A throwaway CI box: the real thing, as long as nothing of ours is installed there.
        dpkg-query -W tessivane >/dev/null 2>&1 && fail "a tessivane package is installed here already"
        [ -e /usr/lib/vst/tessivane.so ] || [ -e /usr/lib/lv2/tessivane.lv2 ] &&
            fail "/usr/lib holds a tessivane build of its own; not replacing it"
        cp "$deb" /tmp/tessivane.deb
        REALHOST=$realhost DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$script" || fail "installed on this CI machine (see above)"
        echo "PASS: installed on this CI machine, found by Ardour in /usr/lib/vst and /usr/lib/lv2, removed"
    else
        skip "no container can be made here and this is no CI box (CI=true): the package is not installed on this machine"
    fi
    ;;
*) fail "unknown mode $mode" ;;
esac
