#!/usr/bin/env bash
# Instructions per stereo frame of the processing loop, counted by valgrind's callgrind, for
# Tessivane (every factory program and the heaviest setting) and the two Dragonfly reverbs.
# Only peer_bench_processing_loop is collected: set-up and warm-up are not counted. Valgrind
# has no AVX-512, so Tessivane runs its AVX2 kernels here (with AVX-512 it needs fewer).
#
#   bench/callgrind.sh [BUILD_DIR] [--rates LIST] [--blocks LIST] [--settings LIST] [--seconds S] [--jobs N]
#
# BUILD_DIR defaults to build/release (it must hold bin/peer_bench and vst/tessivane.so).
# LIST is comma-separated; settings are plate, hall, heaviest, program:N or programs (all 16).
# Needs valgrind and the Debian package dragonfly-reverb-vst.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
rates=44100,96000
blocks=32,256,1024
settings=plate,hall,programs,heaviest
seconds=5
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --rates) rates=$2; shift 2 ;;
    --blocks) blocks=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "callgrind.sh: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
bench=$build/bin/peer_bench
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$bench" ] || { echo "callgrind.sh: $bench not built" >&2; exit 1; }

expanded=()
for s in ${settings//,/ }; do
  if [ "$s" = programs ]; then
    for p in $(seq 0 15); do expanded+=("program:$p"); done
  else
    expanded+=("$s")
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per run: rate block setting.
for rate in ${rates//,/ }; do
  for block in ${blocks//,/ }; do
    for s in "${expanded[@]}"; do
      echo "$rate $block $s"
    done
  done
done >"$work/runs"

measure() { # rate block setting
  local out="$1" rate=$2 block=$3 setting=$4
  local name="$rate-$block-${setting/:/}"
  local log
  log=$(valgrind --tool=callgrind --toggle-collect=peer_bench_processing_loop \
          --callgrind-out-file="$out/$name.cg" \
          "$bench" --callgrind "$setting" --rates "$rate" --blocks "$block" --seconds "$seconds" 2>"$out/$name.err")
  local frames ir
  frames=$(sed -n 's/.*: \([0-9]*\) frames at.*/\1/p' <<<"$log")
  ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$name.cg")
  [ -n "$frames" ] && [ -n "$ir" ] || { echo "$rate $block $setting failed" >&2; cat "$out/$name.err" >&2; return 1; }
  awk -v r="$rate" -v b="$block" -v s="$setting" -v ir="$ir" -v f="$frames" \
    'BEGIN { printf "%s %s %s %.1f\n", r, b, s, ir / f }'
}
export -f measure
export bench seconds

xargs -P "$jobs" -L 1 bash -c 'measure "$0" "$@"' "$work" <"$work/runs" >"$work/results"

printf '%-8s %-6s %-12s %s\n' rate block setting "instructions/frame"
sort -k1,1n -k2,2n -k3,3V "$work/results" | while read -r rate block setting ipf; do
  printf '%-8s %-6s %-12s %s\n' "$rate" "$block" "$setting" "$ipf"
done
