#!/usr/bin/env bash
# The editor in Ardour 7 on a HiDPI screen, through the shared real-host tool's --hidpi mode:
# a 3840 x 2160 Xvfb with Xft.dpi 192 and Ardour's GUI scale at 200 %. The editor must open at
# 1266 x 582, and the panel in Ardour's window must equal `tessivane snapshot --scale 2` at the
# plug-in's first values, pixel for pixel. The screenshots stay in OUT_DIR.
#   realhost_hidpi_test.sh REALHOST_SH vst2 PLUGIN_SO TESSIVANE_TOOL OUT_DIR
#   realhost_hidpi_test.sh REALHOST_SH lv2 BUNDLE_DIR TESSIVANE_TOOL OUT_DIR PLUGIN_SO
set -uo pipefail

runner=$1 format=$2 target=$3 tool=$4 out=$5 plugin=${6:-$3}
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$runner" ] || fail "the real-host tool is missing: $runner (the shared/ folder must sit beside the repository)"
[ -e "$target" ] || fail "not built: $target"
command -v ardour7-lua >/dev/null || fail "Ardour 7 is not installed (scripts/install-deps.sh --test installs it)"
for command in convert compare; do
    command -v "$command" >/dev/null || fail "$command is not installed (scripts/install-deps.sh --test installs it)"
done
mkdir -p "$out" || fail "cannot make $out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-realhost-hidpi.XXXXXX") || fail "cannot make a work folder"
log=$work/host.log
shot=$out/$format-hidpi-editor.png

case "$format" in
vst2) source_options=() ;;
lv2) source_options=(--lv2-path "$(dirname "$target")") ;;
*) fail "unknown format $format" ;;
esac
# No reload and a short tail: the audio steps are not what this test looks at.
"$runner" --hidpi --no-reload --tail 0.2 --output "$work/out.wav" --workdir "$work/ardour" --timeout 240 \
    --screenshot "$shot" "${source_options[@]}" "$target" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || fail "realhost.sh exited with $status"

grep -qF '[realhost] gui.display: Xvfb ' "$log" && grep -q '3840x2160, Xft.dpi 192, Ardour GUI scale 200 %' "$log" ||
    fail "the host did not run at 3840 x 2160, Xft.dpi 192 and 200 %"
result=$(grep '^\[realhost\] RESULT: gui: ' "$log") || fail "the host reported no editor"
read -r editor_w editor_h window_w window_h < <(
    sed -n 's/.* editor=yes size=\([0-9]*\)x\([0-9]*\) window=\([0-9]*\)x\([0-9]*\) .*/\1 \2 \3 \4/p' <<<"$result")
[ -n "${window_h:-}" ] || fail "no editor in Ardour's window: $result"
[ "${editor_w}x$editor_h" = 1266x582 ] || fail "the editor opened at ${editor_w}x$editor_h, not 1266x582"

# Ardour puts its bar above the editor, which fills the rest of its window.
"$tool" --plugin "$plugin" snapshot "$work/expected.png" --scale 2 >"$work/snapshot.log" 2>&1 ||
    fail "tessivane snapshot: $(cat "$work/snapshot.log")"
convert "$shot" -crop "1266x582+0+$((window_h - editor_h))" +repage "$work/panel.png" || fail "cannot crop $shot"
differing=$(compare -metric AE "$work/panel.png" "$work/expected.png" null: 2>&1)
if [ "$differing" != 0 ]; then
    compare "$work/panel.png" "$work/expected.png" "$out/$format-hidpi-difference.png" 2>/dev/null
    fail "the panel under Ardour's bar differs from snapshot --scale 2 in $differing pixels (see $out/$format-hidpi-difference.png)"
fi

echo "screenshot: $shot"
echo "whole screen: ${shot%.png}-screen.png"
echo "PASS: in Ardour at 200 % on 3840 x 2160 with Xft.dpi 192 the $format editor opens at 1266 x 582, pixel for pixel snapshot --scale 2"
rm -rf "$work"
