#!/usr/bin/env bash
# Loads the built tessivane.clap in Qtractor 0.9.31 (through ../shared/qtractor-host) and checks
# what the host sees and does: the plug-in loaded from a session with its state (a program and
# values of our own), the sixteen automatable parameters listed by name (Qtractor's generic form,
# with the plug-in's texts, kept as a screenshot), audio played through it with a reverb tail
# recorded, the state Qtractor saves byte for byte the one it was given, and the saved state
# reopened in a second session with every value.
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
    --screenshot "$out/qtractor-clap-screen.png" >"$log1" 2>&1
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
rms_in=$(sed -n 's/^\[qtractor-host\] audio.rms.input: *//p' "$log1")
rms_tail=$(sed -n 's/^\[qtractor-host\] audio.rms.tail: *\([0-9.e-]*\).*/\1/p' "$log1")
echo "recorded: input RMS $rms_in, tail RMS $rms_tail after the clip ended"

# ---- The saved state reopened ---------------------------------------------------------------
log2=$work/reopened.log
"$qhost" "$clap" --state "$work/saved.state" --save-state "$work/saved-again.state" >"$log2" 2>&1
status=$?
cat "$log2"
[ "$status" -eq 0 ] || fail "qtractor-host.sh (reopened) exited with $status"
expect "$log2" '[qtractor-host] plugin.loaded: yes'
expect "$log2" 'crash=no'
check_values "$log2" "$work/given.txt"
cmp -s "$work/saved.state" "$work/saved-again.state" || fail "the reopened session saves another state"

echo "PASS: Qtractor loads tessivane.clap with 16 parameters (form: $out/qtractor-clap-form.png), plays it with a tail (RMS $rms_tail), and saves and reopens its state with every value"
rm -rf "$work"
