#!/usr/bin/env bash
# The LV2 UI in Qtractor (through the shared qtractor-host tool, under Xvfb): Qtractor passes no
# ui:idleInterface, so a UI that required it would not open. Here it opens: our own 633 x 291
# window inside Qtractor's editor window; a drag on its Decay Time knob, with real pointer
# events from xdotool while Qtractor's own timer drives the UI, reaches the plug-in's port, which
# Qtractor then saves.
#   qtractor_lv2_ui_test.sh QTRACTOR_HOST_SH BUNDLE_DIR
set -uo pipefail

runner=$1 bundle=$2
work=
host_pid=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}
cleanup() {
    # Only the tool we started, by its id; it ends its own Qtractor, JACK and Xvfb.
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
}
trap cleanup EXIT

[ -x "$runner" ] || fail "the Qtractor host tool is missing: $runner (the shared/ folder must sit beside the repository)"
[ -f "$bundle/manifest.ttl" ] || fail "the bundle is not built: $bundle"
command -v qtractor >/dev/null || fail "Qtractor is not installed (scripts/install-deps.sh --test installs it)"
for command in xdotool xwininfo python3; do
    command -v "$command" >/dev/null || fail "$command is not installed"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-qtractor-lv2.XXXXXX") || fail "cannot make a work folder"
log=$work/host.log

# Decay Time is control port 9 (four audio ports, then the parameters in order), in ms.
decay_port=9
# The editor stays open 12 s after it appeared: the drag happens meanwhile, then the tool saves.
"$runner" "$bundle" --set "$decay_port=500" --settle 12 --workdir "$work/qtractor" --keep >"$log" 2>&1 &
host_pid=$!

wait_for() { # pattern seconds: a line of the tool's report
    for _ in $(seq $(($2 * 10))); do
        grep -Eq -- "$1" "$log" && return 0
        kill -0 "$host_pid" 2>/dev/null || { cat "$log"; fail "the tool ended while waiting for /$1/"; }
        sleep 0.1
    done
    cat "$log"
    fail "no /$1/ from the tool in $2 s"
}
wait_for '^\[qtractor-host\] xvfb: display :[0-9]+' 30
export DISPLAY=$(sed -n 's/^\[qtractor-host\] xvfb: display \(:[0-9]*\).*/\1/p' "$log" | head -n1)

# Our window, once Qtractor has opened the UI: the window "class" Plugin%08x.
ours=
for _ in $(seq 600); do
    ours=$(xdotool search --class '^Plugin[0-9a-f]{8}$' 2>/dev/null | head -n1)
    [ -n "$ours" ] && break
    kill -0 "$host_pid" 2>/dev/null || { cat "$log"; fail "the tool ended before the UI opened"; }
    sleep 0.1
done
[ -n "$ours" ] || { cat "$log"; fail "Qtractor did not open the LV2 UI (no window of ours appeared)"; }
info=$(xwininfo -id "$ours") || fail "xwininfo"
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
grep -q 'Width: 633$' <<<"$info" && grep -q 'Height: 291$' <<<"$info" || fail "our window is not 633 x 291: $info"
sleep 1  # the first paint

# Decay Time knob (39, 200, 78, 239): press at its centre, up to straight above it. The hosts'
# default knob mode is circular: the top of the arc is the middle of the range, 2441 ms; the
# knob's centre lies half a pixel right of the column pressed, which gives 2419 ms.
knob_x=$((x + 58)) knob_y=$((y + 219))
xdotool mousemove "$knob_x" "$knob_y" mousedown 1 || fail "xdotool"
for step in $(seq 4 4 40); do
    xdotool mousemove "$knob_x" $((knob_y - step))
    sleep 0.03
done
sleep 0.3
xdotool mouseup 1

wait "$host_pid"
status=$?
host_pid=
cat "$log"
[ "$status" -eq 0 ] || fail "qtractor-host.sh exited with $status"
grep -qF 'RESULT: loaded=yes editor=yes crash=no' "$log" || fail "Qtractor did not show the editor, or crashed"
grep -Eq '^\[qtractor-host\] editor.plugin_window: +0x[0-9a-f]+ "Window": \("Plugin[0-9a-f]{8}" "Plugin[0-9a-f]{8}"\) +633x291' "$log" ||
    fail "Qtractor's editor window does not hold our own 633 x 291 window"
grep -qF "set.param[$decay_port]: requested 500, saved 500: applied" "$log" || fail "the session's Decay Time did not reach the plug-in"

# What Qtractor saved after the drag: the port moved to the knob's new value.
saved=$(python3 "$(dirname "$runner")/qtr_session.py" read "$work/qtractor/saved-at-end.qtr" |
    sed -n "s/^session.param\[$decay_port\]: name=\"Decay Time\" value=//p")
[ -n "$saved" ] || fail "Qtractor saved no Decay Time port at the end"
awk -v v="$saved" 'BEGIN { exit !(v > 2390 && v < 2450) }' ||
    fail "after the drag Qtractor saved Decay Time $saved ms, expected about 2419"
echo "PASS: Qtractor opened the LV2 UI in its editor window; the drag took Decay Time from 500 to $saved ms at the port"
rm -rf "$work"
