#!/usr/bin/env bash
# Builds the program twice (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds; then builds the program for Windows with MinGW-w64 and runs
# its tests under Wine, the window's on a virtual display; then makes the packages
# (scripts/package.sh) and tests them (tests/package_test.sh); last it fuzzes each parser of what
# comes from outside for 60 s (scripts/fuzz.sh). Exits non-zero when anything fails.
#
#   scripts/test.sh --quick   the developer's loop: the optimised build alone, every test not
#                             labelled slow, no Wine and no packages (what CI runs is the full one)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

configure() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
}

if [ "${1:-}" = --quick ]; then
  configure build/release -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release
  QT_QPA_PLATFORM=offscreen exec ctest --test-dir build/release --output-on-failure -j2 -LE slow
fi

if ! command -v wine >/dev/null; then
  echo "Wine is not installed, so the Windows tests cannot run" >&2
  exit 1
fi

configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKMD5_SANITIZE=ON -DCHECKMD5_BENCHMARKS=OFF
configure build/release -DCMAKE_BUILD_TYPE=Release
configure build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_BENCHMARKS=OFF
cmake --build build/asan
cmake --build build/release
cmake --build build/windows

# A Wine of its own under the build folder, set up for Chinese text; the window's tests get an X
# display of their own.
source scripts/wine-prefix.sh
source scripts/virtual-display.sh
start_virtual_display 1280x1024x24
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build/asan --output-on-failure -j2 || status=1
ctest --test-dir build/release --output-on-failure -j2 || status=1
# Wine's own background programs inherit the output of whatever starts them: started here first
# (and waited for), with their output going nowhere, they never hold a test's pipe open.
wineserver -p
LANG=zh_CN.UTF-8 DISPLAY=$display wine cmd /c exit >/dev/null 2>&1
LANG=zh_CN.UTF-8 DISPLAY=$display ctest --test-dir build/windows --output-on-failure -j2 || status=1
wineserver -k || true
# The packages as users get them, the installer under a Wine prefix of the test's own.
DISPLAY=$display bash tests/package_test.sh || status=1
scripts/fuzz.sh 60 || status=1
exit $status
