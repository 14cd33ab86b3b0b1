#!/usr/bin/env bash
# The window against md5sum, as a user meets both: the offscreen window is timed from the
# Calculate click to 计算完毕; md5sum over the same files in the same rounds.
#
# Usage: bench/window_bench.sh SCENARIO [rounds]    (BUILD_DIR overrides build/bench)
#   small   20,000 files of 4 KiB
#   many    8 files of 128 MiB
#   one     one file of 1 GiB
#   ui      the longest wait of a 10 ms timer on the window's thread during the 1 GiB run
#   entries 100,000 empty files: time to add them, peak memory per entry of a run over them, the
#           time to add them as one folder tree, and the time to open a check file that lists them
# Files are read once first, so that both sides read from the page cache. The throughput
# scenarios print the ratio of the window's speed to md5sum's last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
scenario=${1:?scenario: small, many, one, ui or entries}
rounds=${2:-5}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target window_bench >/dev/null
bench=$build_dir/bench/window_bench

data=$(mktemp -d /tmp/window_bench.XXXXXX)
trap 'rm -rf "$data"' EXIT

case "$scenario" in
  small)
    mkdir "$data/small"
    head -c $((20000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d - "$data/small/f"
    files=("$data"/small/f*) ;;
  many)
    for i in 1 2 3 4 5 6 7 8; do head -c 128M /dev/urandom > "$data/file$i.bin"; done
    files=("$data"/file*.bin) ;;
  one|ui)
    head -c 1G /dev/urandom > "$data/one.bin"
    files=("$data/one.bin") ;;
  entries)
    mkdir "$data/entries"
    (cd "$data/entries" && seq 0 99999 | xargs touch)
    "$bench" entries 100000 "$data/entries"
    # The same files as a tree of 100 folders, added as one folder (target: under 2 s).
    mkdir "$data/tree"
    for folder in $(seq 0 99); do mkdir "$data/tree/$folder"; done
    (cd "$data/tree" && seq 0 99999 | awk '{ print $1 % 100 "/" $1 }' | xargs touch)
    "$bench" folder "$data/tree"
    (cd "$data/entries" && find . -type f -printf '%P\n' | xargs md5sum) > "$data/entries.md5"
    mv "$data/entries.md5" "$data/entries/"
    "$bench" import "$data/entries/entries.md5"
    exit ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
cat "${files[@]}" > /dev/null

if [ "$scenario" = ui ]; then
  "$bench" responsiveness "${files[@]}"
else
  "$bench" throughput --rounds "$rounds" "${files[@]}"
fi
