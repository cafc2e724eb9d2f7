#!/usr/bin/env bash
# Loads the built LV2 bundle in a real host (Ardour 7 through the realhost tool) and checks what
# the host sees and does: ports, presets and its UI from the scan; a preset and a port set,
# audio played through with a tail that equals the VST 2 build's render of the same input at
# the same settings; the same values after a reload; then, with Ardour's GUI, our editor shown
# as the LV2 UI and one knob turned: exactly that control port changes in the saved session.
#   realhost_lv2_test.sh REALHOST_SH BUNDLE_DIR TESSIVANE_TOOL TESSIVANE_SO
set -uo pipefail

realhost=$1 bundle=$2 tool=$3 plugin=$4
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$realhost" ] || fail "the real-host tool is missing: $realhost (the shared/ folder must sit beside the repository)"
[ -f "$bundle/manifest.ttl" ] || fail "the bundle is not built: $bundle"
command -v ardour7-lua >/dev/null || fail "Ardour 7 is not installed (scripts/install-deps.sh --test installs it)"
command -v sox >/dev/null || fail "sox is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-realhost-lv2.XXXXXX") || fail "cannot make a work folder"
log=$work/realhost.log

# Noise on the left only, a quarter second, at the host's rate: a right channel that is all
# reverb, so that swapped sides would show.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 0.25 whitenoise vol 0.3 remix 1 0 ||
    fail "sox could not make the input"

# Ardour lists presets by name; "Church" is program 5.
preset_name="Church" program=5
"$realhost" --lv2-path "$(dirname "$bundle")" -i "$work/in.wav" --tail 1 --output "$work/out.wav" \
    --workdir "$work/ardour" --timeout 240 --set 1=50 -p 3 "$bundle" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || fail "realhost.sh exited with $status"

expect() { # a fixed line (or part of one) that must appear in the log
    grep -qF -- "$1" "$log" || fail "the host did not report: $1"
}

expect "[realhost] scan.lv2: name=\"Tessivane\" class=\"Reverb Plugin\" author=\"Brassmarrow\" latency=\"no\""
expect "[realhost] scan.lv2.binary: $bundle/tessivane_dsp.so"
expect "[realhost] scan.lv2.ui: <urn:brassmarrow:tessivane#ui> X11UI, binary $bundle/tessivane_ui.so"
expect '[realhost] scan.lv2.ports: 20 (2 AudioPort input, 2 AudioPort output, 16 ControlPort input)'
expect '[realhost] scan.lv2.presets: 16 '
! grep -q 'WARNING' "$log" || fail "the host warned: $(grep WARNING "$log")"
expect '[realhost] plugin.io: 2 audio in, 2 audio out, 0 midi in'
expect '[realhost] presets.count: 16'

names=("Output" "Mix" "Quality" "Density" "Predelay" "Decay Time" "Decay Low" "Decay High" "Low XOver"
       "High XOver" "Low Band" "High Band" "Low Freq" "Low Gain" "High Freq" "High Gain")
expect '[realhost] param.count: 16'
for i in "${!names[@]}"; do
    grep -qE "^\[realhost\] param\[$i\]: name=\"${names[$i]}\" .* port=$((i + 4))$" "$log" ||
        fail "param[$i] is not \"${names[$i]}\" on port $((i + 4))"
done

# Preset 3 in Ardour's (alphabetical) list is Church; Mix then set to 50 %.
expect "[realhost] set.preset: 3 ok, Ardour's current preset: \"$preset_name\""
expect '[realhost] set.param[1]: "Mix" = 50.000000 ok, read back 50.000000'
expect "[realhost] reload.plugin: Tessivane by Brassmarrow (last preset \"$preset_name\")"
# The reload brings back every value the host had after the preset and the set.
for i in "${!names[@]}"; do
    before=$(sed -n "s/^\[realhost\] after_program.param\[$i\]: name=\"[^\"]*\" value=\([-0-9.]*\).*/\1/p" "$log")
    [ "$i" -eq 1 ] && before=50.000000
    after=$(sed -n "s/^\[realhost\] reload.param\[$i\]: name=\"[^\"]*\" value=\([-0-9.]*\).*/\1/p" "$log")
    [ -n "$before" ] && [ "$before" = "$after" ] || fail "param[$i] was $before before the reload and $after after it"
done

# The sound: what Ardour recorded is what the VST 2 build gives for program 5 with Mix at 0.5.
expect 'RESULT: output differs from input: yes; signal after the input ended: yes'
[ -s "$work/out.wav" ] || fail "Ardour wrote no recording"
"$tool" render "$work/in.wav" "$work/vst.wav" --program "$program" --set-normalized 1=0.5 --quiet --plugin "$plugin" ||
    fail "tessivane render failed"
frames=$(soxi -s "$work/out.wav")
for channel in 1 2; do
    peak=$(sox -m -v 1 "|sox $work/out.wav -p remix $channel" -v -1 "|sox $work/vst.wav -p remix $channel trim 0 ${frames}s" \
        -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
    level=$(sox "$work/out.wav" -n remix "$channel" stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
    echo "channel $channel: Ardour's recording peaks at $level; largest difference to the VST 2 render: $peak"
    awk -v p="$peak" 'BEGIN { exit !(p < 1e-6) }' || fail "channel $channel differs from the VST 2 render by $peak"
    awk -v l="$level" 'BEGIN { exit !(l > 0.01) }' || fail "channel $channel is silent"
done

# The GUI: our editor as the LV2 UI; the Predelay knob dragged 50 pixels up.
guilog=$work/gui.log
"$realhost" --lv2-path "$(dirname "$bundle")" --no-reload --tail 0.2 --output "$work/gui.wav" \
    --workdir "$work/ardour-gui" --timeout 240 --screenshot "$work/drag-after.png" \
    --gui-drag 58,140,58,90 "$bundle" >"$guilog" 2>&1
status=$?
cat "$guilog"
[ "$status" -eq 0 ] || fail "realhost.sh with the GUI exited with $status"
log=$guilog
expect '[realhost] gui.window: Under Test: Tessivane (by Brassmarrow) [LV2]'
grep -qE '^\[realhost\] gui.editor.window: .*, 633x291, IsViewable' "$log" || fail "no editor window of 633 x 291"
expect '[realhost] gui.params.changed: 4'
grep -qE '^\[realhost\] gui.params.changed: 4$' "$log" || fail "other ports changed as well: $(grep gui.params.changed "$log")"
expect '[realhost] gui.state.ports.changed: predelay'
! grep -q 'gui.params.out_of_range' "$log" || fail "a port left its range"
change=$(sed -n 's/^\[realhost\] gui.param_change\[4\]: "Predelay" \([0-9.]*\) -> \([0-9.]*\) .*/\1 \2/p' "$log")
read -r from to <<<"$change"
awk -v a="$from" -v b="$to" 'BEGIN { exit !(b > a + 10 && b <= 160) }' || fail "Predelay went from $from to $to ms"
[ -s "$work/drag-after.png" ] || fail "no screenshot of the editor"

echo "PASS: Ardour loads the LV2 bundle with 16 ports and 16 presets; $preset_name sounds as in the VST 2 build; reload keeps the values; the editor's Predelay knob moved only the predelay port ($from -> $to ms)"
rm -rf "$work"
