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
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  echo "=== $name tests"
  (cd "build/$name" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}")
}

run release -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Ardour cannot load an instrumented plug-in, so the real-host test runs in the release build only.
run asan -LE realhost -- -DCMAKE_BUILD_TYPE=Debug -DTESSIVANE_SANITIZE=address -DTESSIVANE_BUILD_BENCH=OFF
run tsan -L tsan -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVANE_SANITIZE=thread -DTESSIVANE_BUILD_BENCH=OFF
echo "=== all test builds passed"
