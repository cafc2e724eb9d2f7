#!/usr/bin/env bash
# Loads the built tessivane.so in a real host (Ardour 7, headless, through the realhost tool)
# and checks what the host reports: names, I/O, parameters, programs, a program change that
# reaches the plug-in, and a reverb tail in the audio Ardour recorded.
#   realhost_test.sh REALHOST_SH PLUGIN_SO TESSIVANE_TOOL
set -uo pipefail

realhost=$1 plugin=$2 tool=$3
work=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$work" ] || echo "work folder kept for a look: $work" >&2
    exit 1
}

[ -x "$realhost" ] || fail "the real-host tool is missing: $realhost (the shared/ folder must sit beside the repository)"
[ -f "$plugin" ] || fail "the plug-in is not built: $plugin"
command -v ardour7-lua >/dev/null || fail "Ardour 7 is not installed (ardour7-lua not found; scripts/install-deps.sh --test installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-realhost.XXXXXX") || fail "cannot make a work folder"
log=$work/realhost.log
program=3

# Short input and tail: the host run stays a few seconds.
"$realhost" --program "$program" --tail 1 --output "$work/out.wav" --workdir "$work/ardour" \
    --timeout 240 "$plugin" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || fail "realhost.sh exited with $status"

expect() { # a fixed line (or part of one) that must appear in the log
    grep -qF -- "$1" "$log" || fail "the host did not report: $1"
}

expect 'scan.result: id="1414747726" name="Tessivane" creator="Brassmarrow" category="RoomFx"'
expect 'n_inputs="2" n_outputs="2"'
expect '[realhost] plugin.name: Tessivane'
expect '[realhost] plugin.vendor: Brassmarrow'
expect '[realhost] plugin.io: 2 audio in, 2 audio out, 0 midi in'
expect '[realhost] instance.io: 2 -> 2'
expect '[realhost] instance.latency: 0'

params=(" Output " "   Mix   " "Quality" " Density " " Predelay " "Decay Time" "Decay Low"
        "Decay High" "Low XOver" "High XOver" " Low Band " " High Band " "Low Freq" "Low Gain"
        "High Freq" "High Gain")
expect '[realhost] param.count: 16'
for i in "${!params[@]}"; do
    expect "[realhost] param[$i]: name=\"${params[$i]}\" "
done

programs=("Atomic Club" "Hall" "Long Vocal" "Ambience" "Small Room" "Church" "Medium Concert"
          "Drum Plate" "Stadium" "Large Concert" "NY Plate" "Cathedral" "Medium Room" "Studio A"
          "Dark Chamber" "Vocal Plate")
expect '[realhost] programs.count: 16'
for i in "${!programs[@]}"; do
    expect "[realhost] program[$i]: \"${programs[$i]}\""
done

# The program change: Ardour picked it, and the plug-in's own values (what Ardour saved with
# getParameter) are those our own host sees after the same program.
expect "[realhost] set.program: $program ok, Ardour's current program: \"${programs[$program]}\""
expect "last-preset-label=\"${programs[$program]}\""
saved=$(grep -F '[realhost] state.parameters (getParameter):' "$log") || fail "no saved parameter state"
info=$("$tool" --plugin "$plugin" info --program "$program") || fail "tessivane info failed"
differs=0
for i in "${!params[@]}"; do
    host_value=$(sed -n "s/.*param-$i=\([0-9.e-]*\).*/\1/p" <<<"$saved")
    [ -n "$host_value" ] || fail "parameter $i missing from the saved state"
    tool_value=$(awk -v i="$i" '$1 == i && /^ +[0-9]+  "/ { sub(/^[^"]*"[^"]*" +/, ""); print $1; exit }' <<<"$info")
    [ -n "$tool_value" ] || fail "parameter $i missing from tessivane info"
    awk -v a="$host_value" -v b="$tool_value" 'BEGIN { exit !((a - b) ^ 2 < 1e-8) }' ||
        fail "parameter $i: Ardour saved $host_value, tessivane info after program $program shows $tool_value"
    default=$(sed -n "s/.*param\[$i\]: name=\"[^\"]*\" value=\([0-9.]*\).*/\1/p" "$log" | head -n 1)
    awk -v a="$host_value" -v b="$default" 'BEGIN { exit !((a - b) ^ 2 > 1e-8) }' && differs=1
done
[ "$differs" -eq 1 ] || fail "program $program left every parameter at program 0's value"

# The reverb tail: signal in the recording after the input ended.
expect 'RESULT: output differs from input: yes; signal after the input ended: yes'
tail_db=$(sed -n 's/.*measure.rms.output_after_input: *[0-9.]* (\(-[0-9.]*\) dBFS).*/\1/p' "$log")
[ -n "$tail_db" ] || fail "no tail measurement"
awk -v db="$tail_db" 'BEGIN { exit !(db > -80) }' || fail "tail too quiet: $tail_db dBFS"
[ -s "$work/out.wav" ] || fail "Ardour wrote no recording"

echo "PASS: Ardour sees Tessivane by Brassmarrow, 2 in / 2 out, 16 parameters, 16 programs; program $program applied; tail at $tail_db dBFS"
rm -rf "$work"
