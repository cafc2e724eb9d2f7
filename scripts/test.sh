#!/usr/bin/env bash
# Installs what it needs, then builds and runs every test: a release build (unit, plug-in,
# tool, X server and real-host tests), an AddressSanitizer + UBSan build and a
# ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

jobs=$(nproc)
run() { # name, ctest arguments..., -- cmake arguments...
  local name=$1; shift
  local ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  echo "=== $name build"
  # Every option is given, so a folder configured otherwise before (scripts/render.sh builds
  # build/release without tests) is set back to what this run needs.
  cmake -S . -B "build/$name" -G Ninja -DTESSIVANE_BUILD_TESTS=ON -DTESSIVANE_BUILD_GUI=ON "$@" >/dev/null
  # $targets, when set, limits the build to those targets (their suites are all that run).
  cmake --build "build/$name" -j "$jobs" ${targets:+--target $targets}
  echo "=== $name tests"
  # A build that registered no test (or a label that selects none) fails instead of passing.
  (cd "build/$name" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}")
}

run release -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVANE_SANITIZE= -DTESSIVANE_BUILD_BENCH=ON
# The variant for builders without X11: a VST 2 plug-in without an editor and the LV2 DSP.
targets="tessivane_plugin tessivane_lv2 plugin_host plugin_allocation_failure plugin_vst2_layer golden_renders" \
  run nogui -L "plugin|golden" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVANE_SANITIZE= -DTESSIVANE_BUILD_BENCH=OFF -DTESSIVANE_BUILD_GUI=OFF
# Ardour cannot load an instrumented plug-in, so the real-host test runs in the release build only.
run asan -LE realhost -- -DCMAKE_BUILD_TYPE=Debug -DTESSIVANE_SANITIZE=address -DTESSIVANE_BUILD_BENCH=OFF
run tsan -L tsan -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVANE_SANITIZE=thread -DTESSIVANE_BUILD_BENCH=OFF
echo "=== all test builds passed"
