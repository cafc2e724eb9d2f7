#!/bin/bash
# The plug-in's editor end to end, on an X server of its own (Xvfb), through editor_e2e_host.
#   run_editor_e2e.sh HOST PLUGIN gestures TOOL KNOB_MODE
#       drags the Decay Time knob up and clicks the High Band switch with xdotool (real pointer
#       events), checks the host's edit events and the effect's values, lets the host change one
#       parameter itself, then compares a capture of the editor's window with `tessivane snapshot`
#       at the values the host reads back
#   run_editor_e2e.sh HOST PLUGIN cycles N    N open/close cycles of the editor
#   run_editor_e2e.sh HOST PLUGIN bad         bad calls from the host, then an ordinary open
set -u

host=$1
plugin=$2
mode=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-editor-e2e.XXXXXX")
xvfb_pid=
host_pid=
keep=${TESSIVANE_E2E_KEEP:-}  # set to keep the work folder (captures, logs) after a pass too
cleanup() {
    exec 4>&- 2>/dev/null
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/out" ] && sed 's/^/  host: /' "$work/out" | tail -n 60
    [ -s "$work/err" ] && sed 's/^/  host stderr: /' "$work/err" | tail -n 60
    keep=1
    echo "work folder kept: $work"
    exit 1
}

# A server on a free display: Xvfb picks the number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

start=$(date +%s.%N)
elapsed() { awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f s", e - s }'; }

case "$mode" in
cycles)
    count=$4
    "$host" "$plugin" cycles "$count" >"$work/out" 2>"$work/err" || fail "open/close cycles (status $?)"
    grep -qx "CYCLES $count" "$work/out" || fail "the cycles did not complete"
    echo "PASS: $count open/close cycles, no window and no X connection left after each close, in $(elapsed)"
    exit 0
    ;;
bad)
    "$host" "$plugin" bad >"$work/out" 2>"$work/err" || fail "bad input (status $?)"
    grep -qx "BAD DONE" "$work/out" || fail "the ordinary open after the bad calls did not complete"
    cases=$(grep -c '^CASE ' "$work/out")
    [ "$cases" -eq 7 ] || fail "$cases of the 7 bad-input cases ran"
    sed 's/^CASE /survived: /' "$work/out" | grep '^survived'
    echo "PASS: the host and the editor survived every bad call, and the next open shows the panel ($(elapsed))"
    exit 0
    ;;
gestures) ;;
*) fail "unknown mode $mode" ;;
esac

tool=$4
knob_mode=$5

# ---- The host, fed commands through a pipe.
mkfifo "$work/commands"
"$host" "$plugin" serve --knob-mode "$knob_mode" <"$work/commands" >"$work/out" 2>"$work/err" &
host_pid=$!
exec 4>"$work/commands"
send() { echo "$*" >&4; }

# Waits until a line matching the extended regular expression appears in the host's output.
wait_for() { # pattern [seconds]
    local limit=$((${2:-20} * 20))
    for _ in $(seq "$limit"); do
        grep -Eq -- "$1" "$work/out" && return 0
        kill -0 "$host_pid" 2>/dev/null || fail "the host ended while waiting for /$1/"
        sleep 0.05
    done
    fail "no /$1/ from the host in ${2:-20} s"
}
# The effect's sixteen values, read now.
values() {
    local before
    before=$(grep -c '^VALUES' "$work/out")
    send values
    for _ in $(seq 400); do
        [ "$(grep -c '^VALUES' "$work/out")" -gt "$before" ] && break
        sleep 0.05
    done
    grep '^VALUES' "$work/out" | tail -n1 | cut -d' ' -f2-
}
value_of() { # index, values...
    local i=$1; shift
    local v=("$@")
    echo "${v[$i]}"
}
events_count() { grep -c '^EVENT' "$work/out"; }
# The events after the first `skip` ones, as "kind index" words.
events_since() { grep '^EVENT' "$work/out" | tail -n +$(($1 + 1)) | awk '{print $2, $3}'; }
# Exactly one gesture: begin edit, then only automate of `index`, then end edit, all of `index`
# (the gesture's edit index may differ from the automated parameter: `edit_index`).
check_gesture() { # skip, edit index, automated index, name
    local list expected
    list=$(events_since "$1" | uniq | tr '\n' ',')
    expected="begin $2,automate $3,end $2,"
    [ "$list" = "$expected" ] || fail "$4: the host saw \"$list\", expected \"$expected\""
}

wait_for '^READY' 30
read -r _ window origin_x origin_y editor_window < <(grep '^READY' "$work/out")
read -r _ rect_w rect_h < <(grep '^RECT' "$work/out")
[ "$rect_w $rect_h" = "633 291" ] || fail "effEditGetRect gave $rect_w x $rect_h, not 633 x 291"
geometry=$(xwininfo -id "$editor_window") || fail "xwininfo"
grep -q 'Width: 633$' <<<"$geometry" && grep -q 'Height: 291$' <<<"$geometry" ||
    fail "the editor's window is not 633 x 291: $geometry"
parent=$(xwininfo -children -id "$editor_window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[ $((parent)) -eq "$window" ] || fail "the editor's window is a child of $parent, not of the host's $window"

read -ra initial <<<"$(values)"
[ "${#initial[@]}" -eq 16 ] || fail "the host read ${#initial[@]} values"

# ---- Decay Time knob (39, 200, 78, 239): press at its centre, 60 pixels up in steps, release.
decay=5
knob_x=$((origin_x + 58))
knob_y=$((origin_y + 219))
skip=$(events_count)
xdotool mousemove "$knob_x" "$knob_y" mousedown 1 || fail "xdotool"
wait_for "^EVENT begin $decay\$"
for step in $(seq 5 5 60); do
    xdotool mousemove "$knob_x" $((knob_y - step))
    sleep 0.02
done
# Linear mode: one pixel is 1/200 of the range, so 60 pixels add 0.3. Circular mode: the pointer
# ends straight above the knob, which is the middle of its range.
if [ "$knob_mode" = 2 ]; then
    target=$(awk -v v="${initial[$decay]}" 'BEGIN { print v + 0.3 }')
else
    target=0.5
fi
# Release only once the knob has followed the pointer there.
for _ in $(seq 200); do
    last=$(grep "^EVENT automate $decay " "$work/out" | tail -n1 | awk '{print $4}')
    [ -n "$last" ] && awk -v a="$last" -v t="$target" 'BEGIN { exit !((a - t) ^ 2 < 0.006 ^ 2) }' && break
    sleep 0.05
done
xdotool mouseup 1
wait_for "^EVENT end $decay\$"
check_gesture "$skip" "$decay" "$decay" "knob drag"
read -ra after_drag <<<"$(values)"
moved=${after_drag[$decay]}
awk -v a="$moved" -v t="$target" -v s="${initial[$decay]}" 'BEGIN { exit !(a > s && (a - t) ^ 2 < 0.006 ^ 2) }' ||
    fail "Decay Time went from ${initial[$decay]} to $moved, expected about $target"
last=$(grep "^EVENT automate $decay " "$work/out" | tail -n1 | awk '{print $4}')
[ "$last" = "$moved" ] || fail "the last automate of Decay Time said $last, the effect holds $moved"
for i in $(seq 0 15); do
    [ "$i" -eq "$decay" ] || [ "${after_drag[$i]}" = "${initial[$i]}" ] ||
        fail "the knob drag changed parameter $i too: ${initial[$i]} -> ${after_drag[$i]}"
done
echo "knob drag: Decay Time ${initial[$decay]} -> $moved (knob mode $knob_mode)"

# ---- High Band switch (492, 114, 520, 169): the upper half is on, the lower half off.
high_band=11
# The host hears of the edit gesture and the automation under the band's parameter index.
switch_edit_index=$high_band
click_switch() { # row in the editor, expected High Band value, what
    local skip
    skip=$(events_count)
    xdotool mousemove $((origin_x + 506)) $((origin_y + $1)) click 1 || fail "xdotool"
    local ended=
    for _ in $(seq 400); do
        events_since "$skip" | grep -qx "end $switch_edit_index" && ended=1 && break
        kill -0 "$host_pid" 2>/dev/null || fail "the host ended during the $3 click"
        sleep 0.05
    done
    [ -n "$ended" ] || fail "$3: no end of the edit gesture"
    check_gesture "$skip" "$switch_edit_index" "$high_band" "$3"
    local automated
    automated=$(grep "^EVENT automate $high_band " "$work/out" | tail -n1 | awk '{print $4}')
    [ "$automated" = "$2" ] || fail "$3: High Band automated to $automated, expected $2"
    read -ra now <<<"$(values)"
    [ "${now[$high_band]}" = "$2" ] || fail "$3: the effect's High Band is ${now[$high_band]}, expected $2"
    echo "$3: High Band ${now[$high_band]}"
}
[ "${initial[$high_band]}" = 0 ] || fail "High Band starts at ${initial[$high_band]}, the test expects off"
click_switch 124 1 "switch upper half"
click_switch 159 0 "switch lower half"
click_switch 120 1 "switch upper half again"

# ---- The host's own change (automation) reaches the window, and is not sent back to the host.
low_gain=13
skip=$(events_count)
send set "$low_gain" 0.9
wait_for '^OK set'
[ "$(events_count)" -eq "$skip" ] || fail "the host's own change came back as: $(events_since "$skip" | tr '\n' ',')"

# ---- What the window shows against what the plug-in draws at the same values.
send idle 5
wait_for '^OK idle'
read -ra final <<<"$(values)"
[ "${final[$low_gain]}" = 0.899999976 ] || fail "the host set Low Gain to 0.9, the effect holds ${final[$low_gain]}"
settings=()
for i in $(seq 0 15); do
    settings+=(--set-normalized "$i=${final[$i]}")
done
"$tool" --plugin "$plugin" snapshot "$work/expected.png" "${settings[@]}" >"$work/snapshot.log" 2>&1 ||
    fail "tessivane snapshot: $(cat "$work/snapshot.log")"
differing=
for attempt in 1 2 3 4 5; do
    xwd -id "$editor_window" -silent >"$work/window.xwd" || fail "xwd"
    convert "xwd:$work/window.xwd" "$work/window.png" || fail "convert"
    differing=$(compare -metric AE "$work/window.png" "$work/expected.png" null: 2>&1)
    [ "$differing" = 0 ] && break
    send idle 3
    sleep 0.2
done
[ "$differing" = 0 ] || {
    compare "$work/window.png" "$work/expected.png" "$work/difference.png" 2>/dev/null
    fail "the editor's window differs from the snapshot in $differing pixels (see $work/difference.png)"
}

send quit
exec 4>&-
wait "$host_pid"
status=$?
host_pid=
[ "$status" -eq 0 ] || fail "host exit status $status"
echo "PASS: gestures seen by the host; the window equals the snapshot at the host's values ($(elapsed))"
