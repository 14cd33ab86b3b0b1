#!/usr/bin/env bash
# Builds the program twice (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

configure() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
}
configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKMD5_SANITIZE=ON -DCHECKMD5_BENCHMARKS=OFF
configure build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/asan
cmake --build build/release

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build/asan --output-on-failure -j2 || status=1
ctest --test-dir build/release --output-on-failure -j2 || status=1
exit $status
