#!/usr/bin/env bash
# Installs what the program needs and builds it into build/app (tests and benchmarks left out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
[ -f build/app/build.ninja ] || cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHECKMD5_TESTS=OFF -DCHECKMD5_BENCHMARKS=OFF
cmake --build build/app --target CheckMD5
