#!/usr/bin/env bash
# Times the Calculate command against md5sum on 1 GiB of cached random data.
#
# Usage: bench/batchrun_bench.sh [path/to/batchrun_bench] [rounds]
# The last line printed is the ratio of the run's speed to md5sum's.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/build/release/bench/batchrun_bench}
rounds=${2:-5}
if [ ! -x "$bench" ]; then
  echo "no benchmark program at $bench; build the batchrun_bench target first" >&2
  exit 2
fi

data=$(mktemp -d /tmp/batchrun_bench.XXXXXX)
trap 'rm -rf "$data"' EXIT

# Random content, so that no layer below can take a shortcut over zeros.
for i in 1 2 3 4 5 6 7 8; do
  head -c 128M /dev/urandom > "$data/file$i.bin"
done
# Both contenders then read from the page cache, not from the disk.
cat "$data"/*.bin > /dev/null

"$bench" --rounds "$rounds" "$data"/*.bin
