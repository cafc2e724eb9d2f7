#!/bin/bash
# The plug-in's editor at the screen's and the user's scale, end to end on one X server of its
# own (Xvfb), through editor_e2e_host. The test owns both sources of the factor: Xft.dpi on its
# server (xrdb) and an empty settings folder (XDG_CONFIG_HOME) of its own.
#   run_editor_scale_e2e.sh HOST PLUGIN TOOL
# Cases, each a new host process (the screen's factor is read once per process):
#   Xft.dpi  96, no settings file   -> 633 x 291; a 60-pixel knob drag
#   Xft.dpi 144, no settings file   -> 950 x 437
#   Xft.dpi 192, no settings file   -> 1266 x 582; a 120-pixel knob drag, which must change the
#                                      knob as much as the 60 pixels did at 96
#   Xft.dpi 192, `scale = 1.5`      -> 950 x 437: the user's file wins over the screen
# In each, a capture of the editor's window equals `tessivane snapshot --scale F` at the
# values the host reads back, pixel for pixel.
set -u

host=$1
plugin=$2
tool=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-editor-scale-e2e.XXXXXX")
xvfb_pid=
host_pid=
keep=${TESSIVANE_E2E_KEEP:-}  # set to keep the work folder (captures, logs) after a pass too
stop_host() {
    exec 4>&- 2>/dev/null
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
    host_pid=
}
cleanup() {
    stop_host
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$out" ] && sed 's/^/  host: /' "$out" | tail -n 40
    [ -s "$out.err" ] && sed 's/^/  host stderr: /' "$out.err" | tail -n 40
    keep=1
    echo "work folder kept: $work"
    exit 1
}
out=$work/none

# The settings folder is the test's own, empty unless a case writes the file.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
settings_file=$XDG_CONFIG_HOME/tessivane/tessivane.conf

# A server big enough for the 2x window. -noreset: the server keeps its resources (Xft.dpi)
# while no client is connected between the cases.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

start=$(date +%s.%N)
elapsed() { awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f s", e - s }'; }

set_dpi() { # dpi
    printf 'Xft.dpi: %s\n' "$1" | xrdb -nocpp -merge || fail "xrdb"
    xrdb -query | grep -qx "Xft.dpi:	$1" || fail "the server's Xft.dpi is not $1: $(xrdb -query)"
}

send() { echo "$*" >&4; }
wait_for() { # extended regular expression [seconds]
    local limit=$((${2:-20} * 20))
    for _ in $(seq "$limit"); do
        grep -Eq -- "$1" "$out" && return 0
        kill -0 "$host_pid" 2>/dev/null || fail "the host ended while waiting for /$1/"
        sleep 0.05
    done
    fail "no /$1/ from the host in ${2:-20} s"
}
values() {
    local before
    before=$(grep -c '^VALUES' "$out")
    send values
    for _ in $(seq 400); do
        [ "$(grep -c '^VALUES' "$out")" -gt "$before" ] && break
        sleep 0.05
    done
    grep '^VALUES' "$out" | tail -n1 | cut -d' ' -f2-
}

# Starts a host whose editor must open at `factor`, and checks its rectangle and window.
open_editor() { # case name, factor, width, height
    out=$work/$1.out
    mkfifo "$work/$1.commands"
    "$host" "$plugin" serve --knob-mode 2 --scale "$2" <"$work/$1.commands" >"$out" 2>"$out.err" &
    host_pid=$!
    exec 4>"$work/$1.commands"
    wait_for '^READY' 30
    read -r _ window origin_x origin_y editor_window < <(grep '^READY' "$out")
    read -r _ rect_w rect_h < <(grep '^RECT' "$out")
    [ "$rect_w $rect_h" = "$3 $4" ] || fail "$1: effEditGetRect gave $rect_w x $rect_h, not $3 x $4"
    local geometry
    geometry=$(xwininfo -id "$editor_window") || fail "xwininfo"
    grep -q "Width: $3\$" <<<"$geometry" && grep -q "Height: $4\$" <<<"$geometry" ||
        fail "$1: the editor's window is not $3 x $4: $geometry"
}

# A capture of the editor's window against the tool's picture at the host's values.
same_as_snapshot() { # case name, factor
    local settings=() i v
    read -ra v <<<"$(values)"
    [ "${#v[@]}" -eq 16 ] || fail "$1: the host read ${#v[@]} values"
    for i in $(seq 0 15); do
        settings+=(--set-normalized "$i=${v[$i]}")
    done
    "$tool" --plugin "$plugin" snapshot "$work/$1-expected.png" --scale "$2" "${settings[@]}" \
        >"$work/$1-snapshot.log" 2>&1 || fail "tessivane snapshot: $(cat "$work/$1-snapshot.log")"
    local differing=
    for _ in 1 2 3 4 5; do
        xwd -id "$editor_window" -silent >"$work/$1.xwd" || fail "xwd"
        convert "xwd:$work/$1.xwd" "$work/$1-window.png" || fail "convert"
        differing=$(compare -metric AE "$work/$1-window.png" "$work/$1-expected.png" null: 2>&1)
        [ "$differing" = 0 ] && break
        send idle 3
        wait_for "^OK idle" 10
        sleep 0.2
    done
    [ "$differing" = 0 ] || {
        compare "$work/$1-window.png" "$work/$1-expected.png" "$work/$1-difference.png" 2>/dev/null
        fail "$1: the window differs from snapshot --scale $2 in $differing pixels (see $work/$1-difference.png)"
    }
}

# Drags the Decay Time knob (panel centre 58, 219) straight up by `distance` physical pixels in
# 12 steps; sets `change` to the change of its value.
decay=5
drag_decay() { # case name, factor, distance
    local before after target last step
    read -ra before <<<"$(values)"
    local x y
    x=$(awk -v f="$2" 'BEGIN { v = 58 * f; printf "%d", (v == int(v)) ? v : int(v) + 1 }')
    y=$(awk -v f="$2" 'BEGIN { v = 219 * f; printf "%d", (v == int(v)) ? v : int(v) + 1 }')
    xdotool mousemove $((origin_x + x)) $((origin_y + y)) mousedown 1 || fail "xdotool"
    wait_for "^EVENT begin $decay\$"
    step=$(($3 / 12))
    for k in $(seq 1 12); do
        xdotool mousemove $((origin_x + x)) $((origin_y + y - k * step))
        sleep 0.02
    done
    # Release once the knob has followed the pointer all the way: 1/200 of the range per panel
    # pixel in linear mode.
    target=$(awk -v v="${before[$decay]}" -v d="$3" -v f="$2" 'BEGIN { print v + d / f / 200 }')
    for _ in $(seq 200); do
        last=$(grep "^EVENT automate $decay " "$out" | tail -n1 | awk '{print $4}')
        [ -n "$last" ] && awk -v a="$last" -v t="$target" 'BEGIN { exit !((a - t) ^ 2 < 0.006 ^ 2) }' && break
        sleep 0.05
    done
    xdotool mouseup 1
    wait_for "^EVENT end $decay\$"
    read -ra after <<<"$(values)"
    change=$(awk -v a="${after[$decay]}" -v b="${before[$decay]}" 'BEGIN { printf "%.9g", a - b }')
}

close_editor() {
    send quit
    exec 4>&-
    wait "$host_pid"
    local status=$?
    host_pid=
    [ "$status" -eq 0 ] || fail "host exit status $status"
}

# ---- 96 dpi: 1x; the reference drag.
set_dpi 96
open_editor dpi96 1 633 291
same_as_snapshot dpi96 1
drag_decay dpi96 1 60
change_at_1=$change
same_as_snapshot dpi96-dragged 1
close_editor
echo "Xft.dpi 96: 633 x 291, equal to snapshot --scale 1; a 60-pixel drag changed Decay Time by $change_at_1"

# ---- 144 dpi: 1.5x.
set_dpi 144
open_editor dpi144 1.5 950 437
same_as_snapshot dpi144 1.5
close_editor
echo "Xft.dpi 144: 950 x 437, equal to snapshot --scale 1.5"

# ---- 192 dpi: 2x; the same drag in panel pixels is twice as many physical ones.
set_dpi 192
open_editor dpi192 2 1266 582
same_as_snapshot dpi192 2
drag_decay dpi192 2 120
change_at_2=$change
same_as_snapshot dpi192-dragged 2
close_editor
awk -v a="$change_at_1" 'BEGIN { exit !((a - 0.3) ^ 2 < 0.006 ^ 2) }' ||
    fail "a 60-pixel drag at 1x changed Decay Time by $change_at_1, not about 0.3"
[ "$change_at_2" = "$change_at_1" ] ||
    fail "a 120-pixel drag at 2x changed Decay Time by $change_at_2, the 60-pixel one at 1x by $change_at_1"
echo "Xft.dpi 192: 1266 x 582, equal to snapshot --scale 2; a 120-pixel drag changed Decay Time by $change_at_2"

# ---- The user's file over the screen's 192 dpi.
mkdir -p "$(dirname "$settings_file")"
printf '# the test'"'"'s own\nscale = 1.5\n' >"$settings_file"
open_editor file15 1.5 950 437
same_as_snapshot file15 1.5
close_editor
rm -f "$settings_file"
echo "Xft.dpi 192 and scale = 1.5 in the settings file: 950 x 437, equal to snapshot --scale 1.5"

echo "PASS: the editor's window follows Xft.dpi and the settings file, draws as the snapshot at each factor, and drags in panel pixels ($(elapsed))"
