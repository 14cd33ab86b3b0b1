#!/bin/sh
# Builds the mapping benchmark in a Release tree and prints, for cached files of 256 KiB, 2 MiB
# and 32 MiB, written in 8 KiB pieces or whole, the speed of reading them through a mapping and
# through the run's 128 KiB copies out of the page cache, timed in alternating turns on one
# core; medians over repetitions. The last line is the ratio mapping/copy for 32 MiB files
# written as the window benchmark writes its files: above 1, a mapping would pay for big cached
# files on this machine. The figures are of getting the bytes only, not of digesting them.
#
# Usage: bench/mapping_bench.sh [repetitions]    (default 9; BUILD_DIR overrides build/bench)
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
repetitions=${1:-9}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target mapping_bench >/dev/null

"$build_dir/bench/mapping_bench" \
    --benchmark_filter='^MappingAgainstCopy/' \
    --benchmark_repetitions="$repetitions" \
    --benchmark_min_time=0.3 \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
awk '
    /"name":/ { name = $2; gsub(/[",]/, "", name) }
    name ~ /_median$/ && /"ours_MBps":/ {
        row = name; sub(/^MappingAgainstCopy\/size:/, "", row); sub(/_median$/, "", row)
        split(row, part, "/written_in:")
        rows[++count] = row; size[row] = part[1]; piece[row] = part[2]; mapping[row] = $2 + 0
    }
    name ~ /_median$/ && /"theirs_MBps":/ { copy[row] = $2 + 0 }
    END {
        if (count == 0) { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
        for (i = 1; i <= count; ++i) {
            r = rows[i]
            printf "%6d KiB written %s: mapping %7.1f MB/s, copy %7.1f MB/s, ratio %.3f\n",
                   size[r] / 1024, piece[r] == 0 ? "whole     " : "in 8 KiB  ", mapping[r], copy[r],
                   mapping[r] / copy[r]
            if (size[r] == 33554432 && piece[r] != 0) last = mapping[r] / copy[r]
        }
        printf "ratio mapping/copy, 32 MiB files written in 8 KiB pieces: %.3f\n", last
    }'
