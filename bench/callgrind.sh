#!/usr/bin/env bash
# Instructions per stereo frame of the processing loop, counted by valgrind's callgrind, for
# Tessivane (every factory program and the heaviest setting) and the two Dragonfly reverbs.
# Only peer_bench_processing_loop is collected: set-up and warm-up are not counted. Valgrind
# has no AVX-512, so Tessivane runs its AVX2 kernels here by default (with AVX-512 it needs
# fewer).
#
#   bench/callgrind.sh [BUILD_DIR] [--rates LIST] [--blocks LIST] [--settings LIST] [--simd LIST]
#                      [--seconds S] [--jobs N] [--instances N] [--cache LL]
#
# BUILD_DIR defaults to build/release (it must hold bin/peer_bench and vst/tessivane.so).
# LIST is comma-separated; settings are plate, hall, heaviest, program:N or programs (all 16);
# --simd runs Tessivane on each kernel path named (reference, generic, avx2: TESSIVANE_SIMD),
# by default on the one it picks itself (shown as "auto"); the peers run once (path "-").
# --instances N runs N instances of each in turn (peer_bench --instances), counted per frame of
# one instance. --cache LL adds callgrind's cache simulation with a last level of LL
# (size,associativity,line bytes, as valgrind's --LL takes it; 32 KB 8-way first level) and
# prints first-level and last-level data misses per frame beside the instructions: with the
# size of one core's L2 (524288,8,64 here) it shows what leaves the core's own caches.
# Needs valgrind and the Debian package dragonfly-reverb-vst.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
rates=44100,96000
blocks=32,256
settings=plate,hall,programs,heaviest
paths=auto
seconds=5
jobs=$(nproc)
instances=1
cache=
while [ $# -gt 0 ]; do
  case "$1" in
    --rates) rates=$2; shift 2 ;;
    --blocks) blocks=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --simd) paths=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --instances) instances=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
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
  local sim=()
  [ -z "$cache" ] || sim=(--cache-sim=yes --D1=32768,8,64 "--LL=$cache")
  log=$("${env[@]}" valgrind --tool=callgrind --toggle-collect=peer_bench_processing_loop "${sim[@]}" \
          --callgrind-out-file="$out/$name.cg" \
          "$bench" --callgrind "$setting" --rates "$rate" --blocks "$block" --seconds "$seconds" \
          --instances "$instances" 2>"$out/$name.err")
  local frames totals
  frames=$(sed -n 's/.*: \([0-9]*\) frames at.*/\1/p' <<<"$log")
  totals=$(sed -n 's/^totals: *//p' "$out/$name.cg")
  [ -n "$frames" ] && [ -n "$totals" ] || { echo "$path $rate $block $setting failed" >&2; cat "$out/$name.err" >&2; return 1; }
  # With the cache simulation the events are Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
  awk -v p="$path" -v r="$rate" -v b="$block" -v s="$setting" -v f="$frames" -v t="$totals" -v c="$cache" \
    'BEGIN { split(t, e, " "); printf "%s %s %s %s %.1f", p, r, b, s, e[1] / f
             if (c != "") printf " %.3f %.3f", (e[5] + e[6]) / f, (e[8] + e[9]) / f
             printf "\n" }'
}
export -f measure
export bench seconds instances cache

xargs -P "$jobs" -L 1 bash -c 'measure "$0" "$@"' "$work" <"$work/runs" >"$work/results"

[ "$instances" = 1 ] || echo "$instances instances in turn; per frame of one instance"
if [ -z "$cache" ]; then
  printf '%-10s %-8s %-6s %-12s %s\n' path rate block setting "instructions/frame"
else
  printf '%-10s %-8s %-6s %-12s %-20s %-16s %s\n' path rate block setting "instructions/frame" \
    "D1 misses/frame" "LL misses/frame (LL $cache)"
fi
sort -k1,1 -k2,2n -k3,3n -k4,4V "$work/results" | while read -r path rate block setting ipf d1 ll; do
  if [ -z "$cache" ]; then
    printf '%-10s %-8s %-6s %-12s %s\n' "$path" "$rate" "$block" "$setting" "$ipf"
  else
    printf '%-10s %-8s %-6s %-12s %-20s %-16s %s\n' "$path" "$rate" "$block" "$setting" "$ipf" "$d1" "$ll"
  fi
done
