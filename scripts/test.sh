#!/usr/bin/env bash
# Builds the program twice (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds; then builds the engine and the core for Windows with
# MinGW-w64 and runs their tests under Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

if ! command -v wine >/dev/null; then
  echo "Wine is not installed, so the Windows tests cannot run" >&2
  exit 1
fi

configure() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
}
configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKMD5_SANITIZE=ON -DCHECKMD5_BENCHMARKS=OFF
configure build/release -DCMAKE_BUILD_TYPE=Release
configure build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_BENCHMARKS=OFF
cmake --build build/asan
cmake --build build/release
cmake --build build/windows

# A Wine of its own under the build folder, made once (the registry is on disk only once the
# server has gone); console programs need no display.
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init
  wineserver --wait
fi

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build/asan --output-on-failure -j2 || status=1
ctest --test-dir build/release --output-on-failure -j2 || status=1
ctest --test-dir build/windows --output-on-failure -j2 || status=1
exit $status
