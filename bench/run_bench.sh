#!/usr/bin/env bash
# Times the Calculate command against md5sum on 1 GiB of cached random data.
#
# Usage: bench/batchrun_bench.sh [rounds]    (default 5; BUILD_DIR overrides build/bench)
# Builds the benchmark in a Release tree first. The last line printed is the ratio of the run's
# speed to md5sum's.
set -euo pipefail

cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
rounds=${1:-5}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target batchrun_bench >/dev/null
bench=$build_dir/bench/batchrun_bench

data=$(mktemp -d /tmp/batchrun_bench.XXXXXX)
trap 'rm -rf "$data"' EXIT

# Random content, so that no layer below can take a shortcut over zeros.
for i in 1 2 3 4 5 6 7 8; do
  head -c 128M /dev/urandom > "$data/file$i.bin"
done
# Both contenders then read from the page cache, not from the disk.
cat "$data"/*.bin > /dev/null

"$bench" --rounds "$rounds" "$data"/*.bin
