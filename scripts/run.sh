#!/usr/bin/env bash
# Builds the program and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
[ -f build/app/build.ninja ] || cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHECKMD5_TESTS=OFF -DCHECKMD5_BENCHMARKS=OFF
cmake --build build/app --target CheckMD5
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to open the window on (DISPLAY is not set). Built: build/app/src/CheckMD5" >&2
  exit 1
fi
exec build/app/src/CheckMD5
