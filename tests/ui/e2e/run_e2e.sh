#!/bin/bash
# End-to-end editor tests on a real X server of their own (Xvfb).
#   run_e2e.sh <e2e_host> <strip.bmp> drag     press and drag the knob with xdotool, check the
#                                              host's edit events, that the host's own timer
#                                              kept running during the drag, the captured knob
#                                              frame, the XEmbed info, and that a key typed
#                                              over the editor reaches the host's window
#   run_e2e.sh <e2e_host> <strip.bmp> cycle N  open and close the editor N times
set -u

host=$1
strip=$2
mode=$3
frame_pixels=40
frame_count=11
knob_left=20
knob_top=30

work=$(mktemp -d)
xvfb_pid=
host_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/out" ] && sed 's/^/  host: /' "$work/out"; exit 1; }

# A server on a free display: Xvfb picks the number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$mode" = cycle ]; then
    "$host" cycle "$4" >"$work/out" 2>&1 || fail "open/close cycles"
    grep -q "^CYCLES $4\$" "$work/out" || fail "cycles not completed"
    cat "$work/out"
    exit 0
fi

"$host" drive >"$work/out" 2>&1 &
host_pid=$!
for _ in $(seq 100); do
    grep -q '^READY' "$work/out" && break
    kill -0 "$host_pid" 2>/dev/null || fail "host ended early"
    sleep 0.1
done
read -r _ window knob_x knob_y editor_window < <(grep '^READY' "$work/out") || fail "host not ready"

# Embedding hosts read the XEmbed info: protocol version 0, mapped.
xembed=$(xprop -id "$editor_window" _XEMBED_INFO 2>&1) || fail "xprop: $xembed"
[ "$xembed" = "_XEMBED_INFO(_XEMBED_INFO) = 0x0, 0x1" ] || fail "the editor's window has no XEmbed info: $xembed"

# Press at the knob's top centre (0.5 in circular mode), then drag round to its right (5/6).
radius=$((frame_pixels / 2))
xdotool mousemove "$knob_x" $((knob_y - radius + 1)) || fail "xdotool"
sleep 0.2
xdotool mousedown 1
sleep 0.2
for step in 4 8 12 16 19; do
    xdotool mousemove $((knob_x + step)) $((knob_y - radius + 1 + step))
    sleep 0.1
done
xdotool mousemove $((knob_x + radius - 1)) "$knob_y"
sleep 0.3
xdotool mouseup 1
sleep 0.5

# The window as the user sees it, then the knob's part of it.
xwd -id "$window" -silent >"$work/window.xwd" || fail "xwd"
convert "$work/window.xwd" -crop "${frame_pixels}x${frame_pixels}+${knob_left}+${knob_top}" +repage \
    "$work/knob.ppm" || fail "convert capture"

# A key typed with the pointer over the editor goes past it to the host's window: the editor
# selects no key events and takes no focus.
xdotool mousemove "$knob_x" "$knob_y" key a || fail "xdotool key"
for _ in $(seq 100); do
    grep -q '^KEY ' "$work/out" && break
    sleep 0.05
done
grep -q '^KEY ' "$work/out" || fail "the key typed over the editor did not reach the host's window"

kill -TERM "$host_pid"
wait "$host_pid" || fail "host exit status"
host_pid=

grep -q "^EVENT beginEdit 1\$" "$work/out" || fail "no begin edit for tag 1"
grep -q "^EVENT automate 1 " "$work/out" || fail "no automate for tag 1"
grep -q "^EVENT endEdit 1\$" "$work/out" || fail "no end edit for tag 1"
[ "$(grep -c '^EVENT beginEdit' "$work/out")" = 1 ] || fail "one begin edit expected"
# Begin edit comes before the first automate, end edit after the last.
order=$(grep '^EVENT' "$work/out" | awk '{print $2}' | uniq | tr '\n' ' ')
[ "$order" = "beginEdit automate endEdit " ] || fail "event order: $order"

value=$(awk '/^VALUE 1 /{print $3}' "$work/out")
[ -n "$value" ] || fail "no final value"
awk -v v="$value" 'BEGIN { exit !(v > 0.8 && v < 0.87) }' || fail "knob value $value, expected about 0.833"
# The host was never blocked: its own timer went on ticking while the knob followed the
# pointer (a drag held inside an idle call would leave no tick between begin and end edit).
read -r _ ticks longest < <(grep '^TICKS ' "$work/out") || fail "no timer report"
[ "${ticks:-0}" -ge 10 ] || fail "the host's timer ticked $ticks times during the drag"
[ "${longest:-99999}" -lt 500 ] || fail "the host's timer stood still for $longest ms during the drag"
last=$(grep '^EVENT automate 1 ' "$work/out" | tail -n1 | awk '{print $4}')
[ "$last" = "$value" ] || fail "last automate $last differs from the knob's $value"

# The frame the knob must show for its value, cut from the strip itself.
row=$(awk -v v="$value" -v f="$frame_pixels" -v n="$frame_count" \
    'BEGIN { t = int((n - 1) * f * v); print t - t % f }')
convert "$strip" -crop "${frame_pixels}x${frame_pixels}+0+${row}" +repage "$work/expected.ppm" \
    || fail "convert strip"
differing=$(compare -metric AE "$work/knob.ppm" "$work/expected.ppm" null: 2>&1)
[ "$differing" = 0 ] || fail "captured knob differs from frame at row $row in $differing pixels"
echo "knob value $value shows the strip's row $row; events: $order; the host ticked $ticks times during the drag, at most $longest ms apart; the key reached the host"
