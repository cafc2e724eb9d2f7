#!/usr/bin/env bash
# Instructions per stereo frame of the processing loop, counted by valgrind's callgrind, for
# Tessivane (every factory program and the heaviest setting) and the two Dragonfly reverbs.
# Only peer_bench_processing_loop is collected: set-up and warm-up are not counted. Valgrind
# has no AVX-512, so Tessivane runs its AVX2 kernels here by default (with AVX-512 it needs
# fewer).
#
#   bench/callgrind.sh [BUILD_DIR] [--rates LIST] [--blocks LIST] [--settings LIST] [--simd LIST]
#                      [--seconds S] [--jobs N]
#
# BUILD_DIR defaults to build/release (it must hold bin/peer_bench and vst/tessivane.so).
# LIST is comma-separated; settings are plate, hall, heaviest, program:N or programs (all 16);
# --simd runs Tessivane on each kernel path named (reference, generic, avx2: TESSIVANE_SIMD),
# by default on the one it picks itself (shown as "auto"); the peers run once (path "-").
# Needs valgrind and the Debian package dragonfly-reverb-vst.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
rates=44100,96000
blocks=32,256,1024
settings=plate,hall,programs,heaviest
paths=auto
seconds=5
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --rates) rates=$2; shift 2 ;;
    --blocks) blocks=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --simd) paths=$2; shift 2 ;;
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

# One line per run: path rate block setting (the peers run once, on no path of ours).
first=${paths%%,*}
for path in ${paths//,/ }; do
  for rate in ${rates//,/ }; do
    for block in ${blocks//,/ }; do
      for s in "${expanded[@]}"; do
        case "$s" in
          plate|hall) if [ "$path" = "$first" ]; then echo "- $rate $block $s"; fi ;;
          *) echo "$path $rate $block $s" ;;
        esac
      done
    done
  done
done >"$work/runs"

measure() { # path rate block setting
  local out="$1" path=$2 rate=$3 block=$4 setting=$5
  local name="$path-$rate-$block-${setting/:/}"
  local log
  local env=(env -u TESSIVANE_SIMD)
  case "$path" in auto|-) ;; *) env=(env "TESSIVANE_SIMD=$path") ;; esac
  log=$("${env[@]}" valgrind --tool=callgrind --toggle-collect=peer_bench_processing_loop \
          --callgrind-out-file="$out/$name.cg" \
          "$bench" --callgrind "$setting" --rates "$rate" --blocks "$block" --seconds "$seconds" 2>"$out/$name.err")
  local frames ir
  frames=$(sed -n 's/.*: \([0-9]*\) frames at.*/\1/p' <<<"$log")
  ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$name.cg")
  [ -n "$frames" ] && [ -n "$ir" ] || { echo "$path $rate $block $setting failed" >&2; cat "$out/$name.err" >&2; return 1; }
  awk -v p="$path" -v r="$rate" -v b="$block" -v s="$setting" -v ir="$ir" -v f="$frames" \
    'BEGIN { printf "%s %s %s %s %.1f\n", p, r, b, s, ir / f }'
}
export -f measure
export bench seconds

xargs -P "$jobs" -L 1 bash -c 'measure "$0" "$@"' "$work" <"$work/runs" >"$work/results"

printf '%-10s %-8s %-6s %-12s %s\n' path rate block setting "instructions/frame"
sort -k1,1 -k2,2n -k3,3n -k4,4V "$work/results" | while read -r path rate block setting ipf; do
  printf '%-10s %-8s %-6s %-12s %s\n' "$path" "$rate" "$block" "$setting" "$ipf"
done
