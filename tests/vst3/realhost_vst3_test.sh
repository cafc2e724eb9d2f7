#!/usr/bin/env bash
# Loads the built VST 3 bundle in a real host (Ardour 7 through the realhost tool) and checks what
# the host sees and does: the scan finds the class; headless, the sixteen parameters in units,
# values set in units, audio played through with a tail that equals the VST 2 build's render of
# the same settings sample for sample, the same values after a reload and our state in the
# session. Then in Ardour's GUI: our panel (screenshots kept in OUT_DIR), a knob drag and a
# switch click that each change their one parameter in the saved session, a factory program
# chosen from Ardour's own preset menu that the saved state plays as the VST 2 build plays that
# program, and that session reopened with every value.
#   realhost_vst3_test.sh REALHOST_SH BUNDLE_DIR TESSIVANE_TOOL TESSIVANE_SO STATE_RENDER OUT_DIR
set -uo pipefail

realhost=$1 bundle=$2 tool=$3 plugin=$4 render=$5 outdir=$6
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$realhost" ] || fail "the real-host tool is missing: $realhost (the shared/ folder must sit beside the repository)"
[ -f "$bundle/Contents/$(uname -m)-linux/tessivane.so" ] || fail "the bundle is not built: $bundle"
command -v ardour7-lua >/dev/null || fail "Ardour 7 is not installed (scripts/install-deps.sh --test installs it)"
command -v sox >/dev/null || fail "sox is not installed"
command -v xdotool >/dev/null || fail "xdotool is not installed (the GUI steps need it)"
mkdir -p "$outdir" || fail "cannot make $outdir"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-realhost-vst3.XXXXXX") || fail "cannot make a work folder"
log=$work/realhost.log

expect() { # a fixed line (or part of one) that must appear in the log
    grep -qF -- "$1" "$log" || fail "the host did not report: $1"
}
# Ardour's recording $1 against the VST 2 render $2, sample for sample over the shorter of the
# two (the render stops at the tail the plug-in reports): both 32-bit float WAV files.
same_sound() {
    python3 - "$1" "$2" <<'PY' || fail "Ardour's recording differs from the VST 2 render"
import struct, sys
def samples(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', path
    at, channels, payload = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b'fmt ':
            kind, channels = struct.unpack('<HH', body[:4])
            bits = struct.unpack('<H', body[14:16])[0]
            assert bits == 32 and kind in (3, 0xFFFE), (path, kind, bits)
        elif tag == b'data':
            payload = body
        at += 8 + size + (size & 1)
    values = struct.unpack('<%df' % (len(payload) // 4), payload)
    return [values[c::channels] for c in range(channels)]
heard, expected = samples(sys.argv[1]), samples(sys.argv[2])
frames = min(len(heard[0]), len(expected[0]))
ok = True
for c in range(2):
    a, b = heard[c][:frames], expected[c][:frames]
    diff = [i for i in range(frames) if a[i] != b[i]]
    peak = max(abs(x) for x in a)
    print('channel %d: %d frames, Ardour\'s recording peaks at %.6f; %s' % (c + 1, frames, peak,
          'identical to the VST 2 render' if not diff else 'first difference at frame %d (%g vs %g)' % (diff[0], a[diff[0]], b[diff[0]])))
    ok = ok and not diff and peak > 0.01
sys.exit(0 if ok else 1)
PY
}

# Noise on the left only, a quarter second, at the host's rate: a right channel that is all
# reverb, so that swapped sides would show.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 0.25 whitenoise vol 0.3 remix 1 0 ||
    fail "sox could not make the input"

# ---- Headless: scan, parameters, values in units, audio, reload, state ----------------------
# Plain values that are exact normalised floats: Output -12 dB (0.5), Mix 50 % (0.5), High Band
# on, Low Gain -6 dB (0.5).
"$realhost" -i "$work/in.wav" --tail 1.5 --output "$work/out.wav" --workdir "$work/ardour" --timeout 240 \
    --set 0=-12 --set 1=50 --set 11=1 --set 13=-6 "$bundle" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || fail "realhost.sh exited with $status"

expect '[realhost] scan.result: uid="94836BEE5C0B4F16BA635C116916B6A1" name="Tessivane" vendor="Brassmarrow" category="Fx|Reverb" version="1.0.0"'
expect 'n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="0" n_midi_outputs="0"'
expect '[realhost] plugin.io: 2 audio in, 2 audio out, 0 midi in'
expect '[realhost] instance.latency: 0'

# The sixteen in their units; the program change is no automatable parameter of Ardour's.
names=("Output" "Mix" "Quality" "Density" "Predelay" "Decay Time" "Decay Low" "Decay High" "Low XOver"
       "High XOver" "Low Band" "High Band" "Low Freq" "Low Gain" "High Freq" "High Gain")
ranges=("-24,0" "0,100" "50,150" "0,100" "0,160" "50,10000" "0.1,2" "0.1,2" "100,3000" "1000,15000"
        "0,1" "0,1" "10,1500" "-24,12" "1000,21000" "-24,12")
expect '[realhost] param.count: 16'
for i in "${!names[@]}"; do
    grep -qE "^\[realhost\] param\[$i\]: name=\"${names[$i]}\" value=[-0-9.]+ range=\[${ranges[$i]}\]" "$log" ||
        fail "param[$i] is not \"${names[$i]}\" in [${ranges[$i]}]"
done
grep -qE '^\[realhost\] param\[1[01]\]: .* toggle$' "$log" || fail "the band switches are no toggles to Ardour"

expect '[realhost] set.param[0]: "Output" = -12.000000 ok, read back -12.000000'
expect '[realhost] set.param[1]: "Mix" = 50.000000 ok, read back 50.000000'
expect '[realhost] set.param[11]: "High Band" = 1.000000 ok, read back 1.000000'
expect '[realhost] set.param[13]: "Low Gain" = -6.000000 ok, read back -6.000000'

# The sound: sample for sample what the VST 2 build gives for the same normalised values.
expect 'RESULT: output differs from input: yes; signal after the input ended: yes'
[ -s "$work/out.wav" ] || fail "Ardour wrote no recording"
"$tool" render "$work/in.wav" "$work/vst.wav" --set-normalized 0=0.5 --set-normalized 1=0.5 --set-normalized 11=1 \
    --set-normalized 13=0.5 --quiet --plugin "$plugin" || fail "tessivane render failed"
same_sound "$work/out.wav" "$work/vst.wav"

# The reload brings back every value.
expect '[realhost] reload.plugin: Tessivane by Brassmarrow'
for i in "${!names[@]}"; do
    before=$(sed -n "s/^\[realhost\] param\[$i\]: name=\"[^\"]*\" value=\([-0-9.]*\).*/\1/p" "$log")
    case $i in 0) before=-12.000000 ;; 1) before=50.000000 ;; 11) before=1.000000 ;; 13) before=-6.000000 ;; esac
    after=$(sed -n "s/^\[realhost\] reload.param\[$i\]: name=\"[^\"]*\" value=\([-0-9.]*\).*/\1/p" "$log")
    [ -n "$before" ] && [ "$before" = "$after" ] || fail "param[$i] was $before before the reload and $after after it"
done

# Our state in the session: the core's format (magic "TSVS"), and none of the controller's.
expect '[realhost] state.chunk.Comp: 280 bytes (IComponent getState), hex 54535653'
expect 'Comp 280 bytes, Cont 0 bytes'

# ---- Ardour's GUI ---------------------------------------------------------------------------
# One GUI run: our panel in Ardour's plug-in window, the gestures given, the session saved
# before and after them.  gui NAME EXTRA_ARGS...
gui() {
    local name=$1
    shift
    log=$work/$name.log
    "$realhost" --no-reload --tail 0.2 --output "$work/$name.wav" --workdir "$work/ardour-$name" --keep --timeout 240 \
        --screenshot "$outdir/$name-after.png" "$@" "$bundle" >"$log" 2>&1
    status=$?
    cat "$log"
    [ "$status" -eq 0 ] || fail "realhost.sh with the GUI ($name) exited with $status"
    expect '[realhost] gui.window: Under Test: Tessivane (by Brassmarrow) [VST3]'
    expect '[realhost] RESULT: gui: editor=yes size=633x291'
    grep -qE '^\[realhost\] gui.editor.window: .*, 633x291, IsViewable' "$log" || fail "no editor window of 633 x 291"
    expect '[realhost] gui.save.after: ok'
}
# The one parameter a GUI run changed, as "from to" (Ardour's plain values).
changed_only() {
    grep -qE "^\[realhost\] gui.params.changed: $1\$" "$log" ||
        fail "not only parameter $1 changed: $(grep 'gui.params.changed' "$log")"
    sed -n "s/^\[realhost\] gui.param_change\[$1\]: \"[^\"]*\" \([-0-9.e]*\) -> \([-0-9.e]*\).*/\1 \2/p" "$log"
}

# A drag up the Predelay knob (linear: Ardour sets the knob mode to 2).
gui drag --gui-drag 58,140,58,90
cp "$outdir/drag-before.png" "$outdir/editor.png"
read -r from to <<<"$(changed_only 4)"
awk -v a="$from" -v b="$to" 'BEGIN { exit !(b > a + 5 && b <= 160) }' || fail "Predelay went from $from to $to ms"
expect '[realhost] gui.state.chunk: changed by the gestures'

# A click on the High Band switch's upper half: the band on.
gui switch --gui-click 506,117
read -r from to <<<"$(changed_only 11)"
[ "$from" = 0 ] && [ "$to" = 1 ] || fail "High Band went from $from to $to"
expect '[realhost] gui.state.chunk: changed by the gestures'

# A factory program from Ardour's preset menu: while the GUI run pauses after a click on the
# panel's bare background, open the menu in Ardour's bar above our panel and take its fourth
# entry (the programs are listed by name: Ambience, Atomic Club, Cathedral, Church).
program=5 program_name=Church
choose_program() {
    local i display window x y
    for i in $(seq 1 600); do grep -qF '[realhost] gui.gesture[1]:' "$work/preset.log" 2>/dev/null && break; sleep 0.1; done
    display=$(sed -n 's/^\[realhost\] gui.display: Xvfb \(:[0-9]*\) .*/\1/p' "$work/preset.log" | head -1)
    [ -n "$display" ] || return 1
    window=$(DISPLAY=$display xdotool search --name '^Under Test: ' | head -1)
    read -r x y < <(DISPLAY=$display xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    # Ardour 7.3's preset menu sits at 383,17 of a plug-in window 633 wide.
    DISPLAY=$display xdotool mousemove $((x + 383)) $((y + 17)) click 1
    sleep 0.8
    DISPLAY=$display xdotool mousemove $((x + 383)) $((y + 420))
    sleep 0.2
    DISPLAY=$display xdotool key Down Down Down Down
    sleep 0.3
    DISPLAY=$display xdotool key Return
}
choose_program &
chooser=$!
gui preset --gui-click 300,280 --gui-pause 8
wait "$chooser" || fail "Ardour's preset menu could not be reached"
preset_log=$log
after=$work/ardour-preset/gui-1/after-gestures.ardour
[ -f "$after" ] || fail "no session saved after the preset"
# The session names the program, and its saved state holds it with the program's values.
python3 - "$after" "$work/preset-state.bin" "$program" "$program_name" <<'PY' || fail "the saved session does not hold $program_name"
import base64, struct, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
proc = next(p for p in root.iter('Processor') if p.get('type') == 'vst3')
st = proc.find('vst3')
label = st.get('last-preset-label')
blob = base64.b64decode(st.find('chunk').text)
at = struct.unpack('<q', blob[40:48])[0]
assert blob[at:at + 4] == b'List', 'no chunk list'
chunks = {}
for k in range(struct.unpack('<i', blob[at + 4:at + 8])[0]):
    e = at + 8 + 20 * k
    offset, size = struct.unpack('<qq', blob[e + 4:e + 20])
    chunks[blob[e:e + 4]] = blob[offset:offset + size]
comp = chunks[b'Comp']
open(sys.argv[2], 'wb').write(comp)
saved = struct.unpack('<I', comp[-4:])[0]
print('saved session: last preset "%s", our state %d bytes with program %d' % (label, len(comp), saved))
sys.exit(0 if label == sys.argv[4] and saved == int(sys.argv[3]) else 1)
PY
# Heard: that state, played through the bundle, is the VST 2 build's program sample for sample.
"$render" "$bundle/Contents/$(uname -m)-linux/tessivane.so" "$work/preset-state.bin" "$work/in.wav" "$work/preset.wav" 1.5 ||
    fail "the saved state could not be played"
"$tool" render "$work/in.wav" "$work/vst-program.wav" --program "$program" --quiet --plugin "$plugin" ||
    fail "tessivane render failed"
same_sound "$work/preset.wav" "$work/vst-program.wav"
# Ardour took the program's values into its own controls.
log=$preset_log
grep -qE '^\[realhost\] gui.params.changed: .*\b5\b' "$log" || fail "Ardour's Decay Time did not follow the program"

# The session reopens with every value Ardour saved after the preset.
session=$work/ardour-preset/session
cp "$after" "$session/realhost.ardour"
HOME=$work/ardour-preset/home XDG_CONFIG_HOME=$work/ardour-preset/home/.config XDG_CACHE_HOME=$work/ardour-preset/home/.cache \
    XDG_DATA_HOME=$work/ardour-preset/home/.local/share RH_SESSION=$session RH_VST3_DIR=$(dirname "$bundle") \
    timeout 240 env -u DISPLAY ardour7-lua "$(dirname "$0")/reopen_session.lua" >"$work/reopen.log" 2>&1
grep '^reopen' "$work/reopen.log"
grep -qF "reopen.plugin: Tessivane (last preset \"$program_name\")" "$work/reopen.log" || fail "the reopened session lost the plug-in or its program"
for i in "${!names[@]}"; do
    saved=$(sed -n "s/^\[realhost\] gui.param.$i: \([-0-9.]*\)$/\1/p" "$log")
    reopened=$(sed -n "s/^reopen.param\[$i\]: name=\"${names[$i]}\" value=\([-0-9.]*\)$/\1/p" "$work/reopen.log")
    [ -n "$saved" ] && [ "$saved" = "$reopened" ] || fail "param[$i] was saved as $saved and reopened as $reopened"
done

echo "PASS: Ardour scans the VST 3 bundle, shows 16 parameters in their units, plays values set in units exactly as the VST 2 build and reloads them; in its GUI our panel shows ($outdir/editor.png), a drag and a click each change their one parameter, $program_name from Ardour's preset menu plays as program $program of the VST 2 build, and the session reopens with every value"
rm -rf "$work"
