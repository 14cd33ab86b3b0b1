#!/usr/bin/env bash
# The window against md5sum, as a user meets both: the offscreen window is timed from the
# Calculate click to 计算完毕; md5sum over the same files in the same rounds.
#
# Usage: bench/window_bench.sh [--cold] SCENARIO [rounds]    (BUILD_DIR overrides build/bench)
#   small   40,000 files of 4 KiB
#   many    8 files of 128 MiB
#   many64  64 files of 32 MiB
#   four    4 files of 256 MiB
#   one     one file of 1 GiB
#   check   CheckMD5 --check against md5sum -c, whole processes, over 64 files of 32 MiB
#   check-small  the same over 40,000 files of 4 KiB, with md5sum two at a time through
#           xargs -P2 as a second reference
#   check-one    the same over one file of 1 GiB
#   check256  CheckMD5 --check SHA256SUMS against sha256sum -c, the same way
#   ui      the longest wait of a 10 ms timer on the window's thread during the 1 GiB run
#   entries 100,000 empty files: time to add them, peak memory per entry of a run over them, the
#           time to add them as one folder tree, and the time to open a check file that lists them
# LANE_KERNEL names the MD5 lanes' kernel the window forces (avx2 where AVX-512 is present, to
# see a processor without it); the kernel is printed with the medians.
# The files are read again right before each round, so that both sides read from the page cache
# (unused pages go out after a while here). With --cold, the page cache is emptied before each
# timing of each command instead, so that both read from the disk; that takes root, and without
# it the script says so and stops. The throughput scenarios print medians, and the ratio of our
# speed to md5sum's last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
cold=false
if [ "${1:-}" = --cold ]; then
  cold=true
  shift
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: --cold empties the page cache, which takes root"; exit 0; fi
fi
scenario=${1:?scenario: small, many, many64, four, one, check, check-small, check-one, check256, ui or entries}
rounds=${2:-5}
case "$scenario" in check*) checking=true ;; *) checking=false ;; esac
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
if $checking; then
  cmake --build "$build_dir" --target CheckMD5 >/dev/null
else
  cmake --build "$build_dir" --target window_bench >/dev/null
fi
bench=$build_dir/bench/window_bench

data=$(mktemp -d /tmp/window_bench.XXXXXX)
trap 'rm -rf "$data"' EXIT

random_files() {  # COUNT SIZE
  for i in $(seq 1 "$1"); do head -c "$2" /dev/urandom > "$data/file$i.bin"; done
}

case "$scenario" in
  small|check-small)
    mkdir "$data/small"
    head -c $((40000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d - "$data/small/f"
    files=("$data"/small/f*) ;;
  many) random_files 8 128M; files=("$data"/file*.bin) ;;
  many64|check|check256) random_files 64 32M; files=("$data"/file*.bin) ;;
  four) random_files 4 256M; files=("$data"/file*.bin) ;;
  one|ui|check-one) random_files 1 1G; files=("$data"/file*.bin) ;;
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
# Before each timing: the files in the page cache, or, cold, nothing there at all.
if $cold; then
  warm() { sync; echo 3 > /proc/sys/vm/drop_caches; }
else
  warm() { find "$data" -type f -print0 | xargs -0 cat > /dev/null; }
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ "$scenario" = ui ]; then
  warm
  "$bench" responsiveness "${files[@]}"
  exit
fi

for isa in avx512f avx2; do
  if grep -q -m1 -w $isa /proc/cpuinfo; then echo "instruction set: $isa"; break; fi
done
if $cold; then echo "cache: cold, emptied before each timing"; fi
ours_times=() md5sum_times=() xargs_times=()
tool=md5sum
if $checking; then
  list=sums.md5
  if [ "$scenario" = check256 ]; then tool=sha256sum list=SHA256SUMS; fi
  (cd "$data" && printf '%s\0' "${files[@]#"$data"/}" | xargs -0 $tool > "$list")
  checkmd5=$(realpath "$build_dir/src/app/CheckMD5")
  seconds() {  # COMMAND...: whole-process wall time
    local start end
    start=$(date +%s.%N)
    (cd "$data" && "$@" > /dev/null)
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
  }
  for round in $(seq 1 "$rounds"); do
    warm; ours=$(seconds "$checkmd5" --check "$list")
    warm; theirs=$(seconds $tool -c "$list")
    line=$(printf 'round %d: CheckMD5 --check %.3f s, %s -c %.3f s' "$round" "$ours" "$tool" "$theirs")
    if [ "$scenario" = check-small ]; then
      warm; two=$(seconds sh -c 'find small -type f -print0 | xargs -0 -P2 -n 5000 md5sum')
      line+=$(printf ', xargs -P2 md5sum %.3f s' "$two")
      xargs_times+=("$two")
    fi
    echo "$line"
    ours_times+=("$ours") md5sum_times+=("$theirs")
  done
  label="CheckMD5 --check"
else
  kernel_option=()
  if [ -n "${LANE_KERNEL:-}" ]; then kernel_option=(--lane-kernel "$LANE_KERNEL"); fi
  # One process per round, so that each round reads the files again first.
  bench_options=()
  $cold && bench_options=(--cold)
  for round in $(seq 1 "$rounds"); do
    warm
    output=$("$bench" throughput "${bench_options[@]}" --rounds 1 "${kernel_option[@]}" "${files[@]}")
    kernel=$(echo "$output" | grep '^lane kernel')
    line=$(echo "$output" | grep '^round 1:')
    ours=$(echo "$line" | sed -E 's/.*window ([0-9.]+) s.*/\1/')
    theirs=$(echo "$line" | sed -E 's/.*md5sum ([0-9.]+) s.*/\1/')
    echo "round $round: window $ours s, md5sum $theirs s"
    ours_times+=("$ours") md5sum_times+=("$theirs")
  done
  label=window
  echo "$kernel"
fi
ours=$(printf '%s\n' "${ours_times[@]}" | median)
theirs=$(printf '%s\n' "${md5sum_times[@]}" | median)
bytes=$(du -cb "${files[@]}" | tail -1 | cut -f1)
if [ ${#xargs_times[@]} -gt 0 ]; then
  two=$(printf '%s\n' "${xargs_times[@]}" | median)
  awk -v ours="$ours" -v two="$two" 'BEGIN {
    printf "median: xargs -P2 md5sum %.3f s; ratio %s to it: %.3f\n", two, "CheckMD5 --check", two / ours
  }'
fi
awk -v label="$label" -v tool="$tool" -v ours="$ours" -v theirs="$theirs" -v bytes="$bytes" 'BEGIN {
  printf "median: %s %.3f s (%.2f GB/s), %s %.3f s (%.2f GB/s)\n", label, ours,
         bytes / ours / 1e9, tool, theirs, bytes / theirs / 1e9
  printf "ratio %s/%s speed: %.3f\n", label, tool, theirs / ours
}'
