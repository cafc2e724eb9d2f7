#!/usr/bin/env bash
# Loads the built tessivane.clap in Qtractor 0.9.31 (through ../shared/qtractor-host) and checks
# what the host sees and does: the plug-in loaded from a session with its state (a program and
# values of our own), the sixteen automatable parameters listed by name (Qtractor's generic form,
# with the plug-in's texts, kept as a screenshot), our editor (633 x 291) inside Qtractor's
# editor window (screenshots), audio played through it with a reverb tail recorded, the state
# Qtractor saves byte for byte the one it was given; then drags on the editor's knobs with real
# pointer events, one with the transport stopped (Qtractor hears of it once it plays: it
# processes only then, and never flushes) and one while it plays, each moving that parameter and
# no other in Qtractor's own form (its copy of the value); and the state Qtractor saved after the
# drags reopened in a third session with every value.
#   realhost_qtractor_clap_test.sh QTRACTOR_HOST_SH TESSIVANE_CLAP STATE_TOOL OUT_DIR
set -uo pipefail

qhost=$1 clap=$2 tool=$3 out=$4
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$qhost" ] || fail "the Qtractor host tool is missing: $qhost (the shared/ folder must sit beside the repository)"
[ -f "$clap" ] || fail "the plug-in is not built: $clap"
command -v qtractor >/dev/null || fail "Qtractor is not installed (scripts/install-deps.sh --test installs it)"
mkdir -p "$out" || fail "cannot make $out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-qtractor-clap.XXXXXX") || fail "cannot make a work folder"

names=("Output" "Mix" "Quality" "Density" "Predelay" "Decay Time" "Decay Low" "Decay High" "Low XOver"
       "High XOver" "Low Band" "High Band" "Low Freq" "Low Gain" "High Freq" "High Gain")

# Cathedral (program 11) with Mix at 45 %, a longer predelay and the low band on: values no
# factory program has, and a tail that outlasts the clip.
"$tool" write "$work/given.state" --program 11 1=0.45 4=0.3 10=1 || fail "could not write the state"
"$tool" print "$work/given.state" >"$work/given.txt" || fail "could not read the state back"

expect() { # log, a fixed part of a line that must appear
    grep -qF -- "$2" "$1" || fail "Qtractor did not report: $2 (see $1)"
}

# Every parameter Qtractor saved is the state's value; Qtractor lists no other.
check_values() { # log, the state's printout
    local log=$1 state=$2
    expect "$log" '[qtractor-host] session.param.count: 16'
    for i in "${!names[@]}"; do
        local line want got
        line=$(grep -E "^\[qtractor-host\] session.param\[$i\]: " "$log") || fail "no parameter $i in the session"
        [[ "$line" == *"name=\"${names[$i]}\""* ]] || fail "parameter $i is not \"${names[$i]}\": $line"
        want=$(sed -n "s/^value\[$i\] //p" "$state")
        got=${line##*value=}
        awk -v a="$want" -v b="$got" 'BEGIN { d = a - b; exit !(d < 1e-6 && d > -1e-6) }' ||
            fail "${names[$i]}: the state holds $want, Qtractor saved $got"
    done
    ! grep -q 'session.param\[16\]' "$log" || fail "Qtractor lists the program parameter, which is not automatable"
}

# ---- The first session: state in, form, audio, state out ----------------------------------
log1=$work/first.log
"$qhost" "$clap" --state "$work/given.state" --save-state "$work/saved.state" \
    --audio "$work/played.wav" --tail 3 --form-screenshot "$out/qtractor-clap-form.png" \
    --screenshot "$out/qtractor-clap-screen.png" --editor-shot "$out/qtractor-clap-editor.png" >"$log1" 2>&1
status=$?
cat "$log1"
[ "$status" -eq 0 ] || fail "qtractor-host.sh exited with $status"
expect "$log1" '[qtractor-host] plugin.loaded: yes'
expect "$log1" 'label=Tessivane'
expect "$log1" 'audio=yes tail=yes crash=no'
expect "$log1" '[qtractor-host] state.at_end: same parameters and chunk as after load'
check_values "$log1" "$work/given.txt"
cmp -s "$work/given.state" "$work/saved.state" || fail "the state Qtractor saved is not the one it loaded"
[ -s "$out/qtractor-clap-form.png" ] || fail "no screenshot of Qtractor's form"
expect "$log1" 'editor=yes editor_size=633x291'
grep -Eq '^\[qtractor-host\] editor.plugin_window: +0x[0-9a-f]+ "Window": \("Plugin[0-9a-f]{8}" "Plugin[0-9a-f]{8}"\) +633x291' "$log1" ||
    fail "Qtractor's editor window does not hold our own 633 x 291 window"
[ -s "$out/qtractor-clap-editor.png" ] && [ -s "$out/qtractor-clap-screen.png" ] || fail "no screenshot of the editor"
rms_in=$(sed -n 's/^\[qtractor-host\] audio.rms.input: *//p' "$log1")
rms_tail=$(sed -n 's/^\[qtractor-host\] audio.rms.tail: *\([0-9.e-]*\).*/\1/p' "$log1")
echo "recorded: input RMS $rms_in, tail RMS $rms_tail after the clip ended"

# ---- Drags on the editor's knobs -------------------------------------------------------------
# The tool opens the editor and keeps it open (--settle), then plays a clip (--audio): one drag
# in each phase. Qtractor's generic form, opened beside it, shows Qtractor's own copy of each
# value: a drag that reaches Qtractor moves that parameter's row of the form, and only it.
for command in xdotool xwininfo convert import; do
    command -v "$command" >/dev/null || fail "$command is not installed"
done
log2=$work/drags.log
"$qhost" "$clap" --state "$work/given.state" --settle 12 --editor-shot "$work/drag-editor.png" \
    --audio "$work/drag-played.wav" --tail 8 --workdir "$work/drags" --keep >"$log2" 2>&1 &
host_pid=$!
cleanup() { # only the tool we started, by its id; it ends its own Qtractor, JACK and Xvfb
    [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
}
trap cleanup EXIT
wait_for() { # pattern, seconds: a line of the tool's report
    for _ in $(seq $(($2 * 10))); do
        grep -Eq -- "$1" "$log2" && return 0
        kill -0 "$host_pid" 2>/dev/null || { cat "$log2"; fail "the tool ended while waiting for /$1/"; }
        sleep 0.1
    done
    cat "$log2"
    fail "no /$1/ from the tool in $2 s"
}
wait_for '^\[qtractor-host\] xvfb: display :[0-9]+' 30
export DISPLAY=$(sed -n 's/^\[qtractor-host\] xvfb: display \(:[0-9]*\).*/\1/p' "$log2" | head -n1)
ours=
for _ in $(seq 600); do
    ours=$(xdotool search --class '^Plugin[0-9a-f]{8}$' 2>/dev/null | head -n1)
    [ -n "$ours" ] && break
    kill -0 "$host_pid" 2>/dev/null || { cat "$log2"; fail "the tool ended before the editor opened"; }
    sleep 0.1
done
[ -n "$ours" ] || { cat "$log2"; fail "Qtractor did not open the editor (no window of ours appeared)"; }
sleep 1  # the first paint

# Qtractor's form: Shift + double-click on the plug-in in the mixer strip, as the tool does.
plugin_windows() { xwininfo -root -tree | awk '/^     0x/ && / - Track 1 — Qtractor"/ { print $1 }' | sort; }
before=$(plugin_windows)
mixer=$(xwininfo -root -tree | awk '/^     0x/ && /"Mixer — Qtractor"/ {
    for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) { split($i, a, /[x+]/); print a[3], a[4]; exit } }')
read -r mx my <<<"$mixer"
[ -n "$mx" ] || fail "no mixer window"
xdotool mousemove $((mx + 206)) $((my + 46)) sleep 0.2 keydown shift click --repeat 2 --delay 80 1 keyup shift
form=
for _ in $(seq 50); do
    form=$(comm -13 <(echo "$before") <(plugin_windows) | head -n1)
    [ -n "$form" ] && break
    sleep 0.1
done
[ -n "$form" ] || fail "Qtractor's form did not open"
xdotool windowmove "$form" 900 20
sleep 1

# Drags straight up from a knob's centre: the editor's knobs follow the mouse linearly.
info=$(xwininfo -id "$ours")
ex=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
ey=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
drag_up() { # knob centre on the panel
    xdotool mousemove $((ex + $1)) $((ey + $2)) mousedown 1
    for step in $(seq 4 4 40); do
        xdotool mousemove $((ex + $1)) $((ey + $2 - step))
        sleep 0.03
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
}
# The rows of Qtractor 0.9.31's form for this plug-in (604 x 268): the parameter's slider and
# text lie in that band, in the left column. Above y 60 the preset box's caret blinks.
changed_row() { # before.png after.png first-y last-y: the change lies in that band only
    local box w h x y
    box=$(convert "$1" "$2" -crop 604x208+0+60 +repage -compose difference -composite -threshold 0 -trim \
        -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h x y <<<"$box"
    x=${x#+} y=$((${y#+} + 60))
    echo "form change: ${w}x${h} at $x,$y (expected within rows $3..$4)"
    [ "${w:-1}" -gt 1 ] && [ "$y" -ge "$3" ] && [ $((y + h)) -le "$4" ] && [ $((x + w)) -le 300 ]
}
import -window "$form" "$work/form-1.png"
drag_up 58 219  # Decay Time, transport stopped
import -window "$form" "$work/form-2.png"
# Off our window before the tool presses Play; then the second drag well within the play.
xdotool mousemove 100 400
wait_for '^\[qtractor-host\] audio: playing' 60
sleep 2
import -window "$form" "$work/form-3.png"
changed_row "$work/form-1.png" "$work/form-3.png" 165 193 ||
    fail "the Decay Time drag (stopped) did not reach that row of Qtractor's form alone once it played (see $work/form-1.png, form-3.png)"
drag_up 58 140  # Predelay, while the transport plays
import -window "$form" "$work/form-4.png"
cp "$work/form-4.png" "$out/qtractor-clap-form-after-drags.png"
changed_row "$work/form-3.png" "$work/form-4.png" 143 171 ||
    fail "the Predelay drag (playing) did not move that row of Qtractor's form alone (see $work/form-3.png, form-4.png)"

wait "$host_pid"
status=$?
host_pid=
cat "$log2"
[ "$status" -eq 0 ] || fail "qtractor-host.sh (drags) exited with $status"
expect "$log2" 'audio=yes'  # the second drag came while Qtractor played
expect "$log2" 'crash=no'
# What Qtractor saved at the end: the two dragged values up, every other one as given.
python3 "$(dirname "$qhost")/qtr_session.py" read "$work/drags/saved-at-end.qtr" --dump-state "$work/dragged.state" \
    >"$work/drags-end.txt" || fail "could not read the session saved after the drags"
"$tool" print "$work/dragged.state" >"$work/dragged.txt" || fail "the state saved after the drags is not one"
for i in "${!names[@]}"; do
    want=$(sed -n "s/^value\[$i\] //p" "$work/given.txt")
    got=$(sed -n "s/^session.param\[$i\]: name=\"[^\"]*\" value=//p" "$work/drags-end.txt")
    case $i in
    4|5) awk -v a="$want" -v b="$got" 'BEGIN { exit !(b > a + 0.1) }' || fail "${names[$i]} went from $want to $got after its drag" ;;
    *) awk -v a="$want" -v b="$got" 'BEGIN { d = a - b; exit !(d < 1e-6 && d > -1e-6) }' || fail "${names[$i]} went from $want to $got; it was not dragged" ;;
    esac
done

# ---- The session saved after the drags, reopened ----------------------------------------------
log3=$work/reopened.log
"$qhost" "$clap" --state "$work/dragged.state" --save-state "$work/saved-again.state" >"$log3" 2>&1
status=$?
cat "$log3"
[ "$status" -eq 0 ] || fail "qtractor-host.sh (reopened) exited with $status"
expect "$log3" '[qtractor-host] plugin.loaded: yes'
expect "$log3" 'crash=no'
check_values "$log3" "$work/dragged.txt"
cmp -s "$work/dragged.state" "$work/saved-again.state" || fail "the reopened session saves another state"

echo "PASS: Qtractor loads tessivane.clap with 16 parameters (form: $out/qtractor-clap-form.png) and its editor (633 x 291: $out/qtractor-clap-editor.png), plays it with a tail (RMS $rms_tail), drags reach Qtractor's parameters stopped and playing ($out/qtractor-clap-form-after-drags.png), and its state is saved and reopened with every value"
rm -rf "$work"
