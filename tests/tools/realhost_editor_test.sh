#!/usr/bin/env bash
# The plug-in's editor in real hosts, under Xvfb, through the shared real-host tools.
#   realhost_editor_test.sh REALHOST_SH PLUGIN_SO TESSIVANE_TOOL ardour drag|wheel|click
#       Ardour 7 opens the editor; one gesture of real pointer events in it must change exactly
#       its one parameter in the session Ardour saves, as a normalised value, and Ardour's
#       window must show our own 633 x 291 window with the panel exactly as `tessivane snapshot`
#       draws it, before and after the gesture.
#   realhost_editor_test.sh QTRACTOR_HOST_SH PLUGIN_SO TESSIVANE_TOOL qtractor
#       Qtractor (which asks for the editor's rectangle only after opening it) shows the editor
#       at the session's values, exactly as `tessivane snapshot` draws them.
set -uo pipefail

runner=$1 plugin=$2 tool=$3 host=$4 gesture=${5:-}
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$runner" ] || fail "the real-host tool is missing: $runner (the shared/ folder must sit beside the repository)"
[ -f "$plugin" ] || fail "the plug-in is not built: $plugin"
for command in xwininfo xdotool import compare convert; do
    command -v "$command" >/dev/null || fail "$command is not installed (scripts/install-deps.sh --test installs it)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-realhost-editor.XXXXXX") || fail "cannot make a work folder"
log=$work/host.log

expect() { # a fixed line (or part of one) that must appear in the log
    grep -qF -- "$1" "$log" || fail "the host did not report: $1"
}
# Compares the 633 x 291 panel at +X+Y of a screenshot with the tool's snapshot at the values.
same_as_snapshot() { # screenshot, offset "+X+Y", what, values...
    local shot=$1 offset=$2 what=$3; shift 3
    local settings=() i=0 value
    for value in "$@"; do
        settings+=(--set-normalized "$i=$value")
        i=$((i + 1))
    done
    [ "$i" -eq 16 ] || fail "$what: $i values for the snapshot"
    "$tool" --plugin "$plugin" snapshot "$work/$what-expected.png" "${settings[@]}" >"$work/$what-snapshot.log" 2>&1 ||
        fail "tessivane snapshot: $(cat "$work/$what-snapshot.log")"
    convert "$shot" -crop "633x291$offset" +repage "$work/$what-panel.png" || fail "cannot crop $shot"
    local differing
    differing=$(compare -metric AE "$work/$what-panel.png" "$work/$what-expected.png" null: 2>&1)
    if [ "$differing" != 0 ]; then
        compare "$work/$what-panel.png" "$work/$what-expected.png" "$work/$what-difference.png" 2>/dev/null
        fail "$what: the panel in the host's window differs from the snapshot in $differing pixels"
    fi
}
# Our own window, as the host tool's window report names it: the window "class" Plugin%08x.
own_window='"Plugin[0-9a-f]{8}", "Plugin[0-9a-f]{8}", 633x291, IsViewable'

if [ "$host" = qtractor ]; then
    command -v qtractor >/dev/null || fail "Qtractor is not installed (scripts/install-deps.sh --test installs it)"
    "$runner" "$plugin" --set 5=0.75 --set 11=1 --screenshot "$work/screen.png" --editor-shot "$work/editor.png" \
        --workdir "$work/qtractor" >"$log" 2>&1
    status=$?
    cat "$log"
    [ "$status" -eq 0 ] || fail "qtractor-host.sh exited with $status"
    expect 'RESULT: loaded=yes editor=yes crash=no'
    grep -Eq '^\[qtractor-host\] editor.plugin_window: +0x[0-9a-f]+ "Window": \("Plugin[0-9a-f]{8}" "Plugin[0-9a-f]{8}"\) +633x291\+0\+0' "$log" ||
        fail "Qtractor's editor window does not hold our own 633 x 291 window at its corner"
    values=()
    for i in $(seq 0 15); do
        value=$(sed -n "s/^\[qtractor-host\] session.param\[$i\]: name=\"[^\"]*\" value=\([0-9.e-]*\)$/\1/p" "$log")
        [ -n "$value" ] || fail "Qtractor saved no value for parameter $i"
        values+=("$value")
    done
    [ "${values[5]} ${values[11]}" = "0.75 1" ] || fail "the session's values did not reach the plug-in: ${values[5]} ${values[11]}"
    same_as_snapshot "$work/editor.png" +0+0 qtractor "${values[@]}"
    echo "PASS: Qtractor shows our 633 x 291 editor, pixel for pixel the snapshot at the session's values"
    rm -rf "$work"
    exit 0
fi

[ "$host" = ardour ] || fail "unknown host $host"
command -v ardour7-lua >/dev/null || fail "Ardour 7 is not installed (scripts/install-deps.sh --test installs it)"
# Editor pixels; each gesture aims at one control of the panel.
case "$gesture" in
drag) # Decay Time knob (39, 200, 78, 239): from its centre 60 pixels up
    options=(--gui-drag 58,219,58,159) index=5 ;;
wheel) # Predelay knob (39, 121, 78, 160): three steps up, a tenth of the range each
    options=(--gui-wheel 58,140,3) index=4 ;;
click) # High Band switch (492, 114, 520, 169): its upper half switches the band on
    options=(--gui-click 506,124) index=11 ;;
*) fail "unknown gesture $gesture" ;;
esac

# No reload and a short tail: the audio steps are not what this test looks at.
"$runner" --no-reload --tail 0.2 --output "$work/out.wav" --workdir "$work/ardour" --timeout 240 \
    --screenshot "$work/after.png" "${options[@]}" "$plugin" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || fail "realhost.sh exited with $status"

grep -Eq "^\[realhost\] gui.editor.window: 0x[0-9a-f]+, $own_window" "$log" ||
    fail "Ardour's plug-in window does not hold our own 633 x 291 window"
expect '[realhost] gui.save.before: ok'
expect '[realhost] gui.save.after: ok'
expect "[realhost] gui.params.changed: $index"
grep -q 'gui.params.out_of_range' "$log" && fail "Ardour saved a value outside 0..1"
expect "[realhost] gui.state.parameters.changed: $index"

change=$(sed -n "s/^\[realhost\] gui.param_change\[$index\]: \"[^\"]*\" \([0-9.e-]*\) -> \([0-9.e-]*\)$/\1 \2/p" "$log")
read -r before after <<<"$change"
[ -n "${after:-}" ] || fail "no change of parameter $index reported"
case "$gesture" in
drag) awk -v b="$before" -v a="$after" 'BEGIN { exit !(a > b + 0.1 && a <= 1) }' ;;
wheel) awk -v b="$before" -v a="$after" 'BEGIN { exit !((a - b - 0.3) ^ 2 < 1e-10) }' ;;
click) [ "$before $after" = "0 1" ] ;;
esac || fail "the $gesture took parameter $index from $before to $after"

# What the panel shows, before and after, against the snapshot at the saved values.
origin=$(sed -n 's/^\[realhost\] gui.editor.origin_in_screenshot: \(+[0-9]*+[0-9]*\) .*/\1/p' "$log")
[ -n "$origin" ] || fail "no editor origin in the screenshot"
values=()
for i in $(seq 0 15); do
    value=$(sed -n "s/^\[realhost\] gui.param.$i: \([0-9.e-]*\)$/\1/p" "$log")
    [ -n "$value" ] || fail "no saved value for parameter $i"
    values+=("$value")
done
values[$index]=$after
same_as_snapshot "$work/after.png" "$origin" after "${values[@]}"
values[$index]=$before
same_as_snapshot "$work/after-before.png" "$origin" before "${values[@]}"

echo "PASS: in Ardour, the $gesture changed only parameter $index ($before -> $after); the panel in our own window equals the snapshot before and after"
rm -rf "$work"
