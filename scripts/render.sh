#!/usr/bin/env bash
# Builds the plug-in and the tool, then renders the built-in test signal through the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Every option is given, so a build/release that scripts/test.sh configured is set back to a
# plain plug-in build (and test.sh sets its own options again in turn).
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVANE_SANITIZE= \
      -DTESSIVANE_BUILD_TESTS=OFF -DTESSIVANE_BUILD_BENCH=OFF -DTESSIVANE_BUILD_GUI=ON
cmake --build build/release
mkdir -p out
# The demo file is this script's own: each run replaces it.
build/release/bin/tessivane render --force out/tessivane-demo.wav
echo "plug-in:  $(pwd)/build/release/vst/tessivane.so"
echo "LV2:      $(pwd)/build/release/lib/lv2/tessivane.lv2"
echo "tool:     $(pwd)/build/release/bin/tessivane"
echo "rendered: $(pwd)/out/tessivane-demo.wav"
