#!/bin/sh
# Builds the multi-lane benchmark in a Release tree and prints medians over repetitions,
# shuffled together so that other load on the machine falls on all alike. All on one core.
#
#   bench/lanes_bench.sh [repetitions]          each kernel over 32 cached messages of 64 KiB
#                                               against OpenSSL's MD5 on the same messages, in
#                                               alternating turns; the last line is the ratio of
#                                               the fastest kernel to OpenSSL
#   bench/lanes_bench.sh table [repetitions]    GB/s of each kernel by messages in flight, and
#                                               of the kernel chosen for each count
#   bench/lanes_bench.sh groups [repetitions]   GB/s of each kernel by groups woven together
#   bench/lanes_bench.sh layout [repetitions]   GB/s by where the 32 buffers lie
#
# GB/s are 10^9 bytes per second. Repetitions default to 9; BUILD_DIR overrides build/bench.
set -eu

cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
mode=ratio
case "${1:-}" in table|groups|layout) mode=$1; shift ;; esac
repetitions=${1:-9}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target lanes_bench >/dev/null

case $mode in
  ratio) filter='^(SideBySide/.*|ClockCalibration)$' ;;
  table) filter='^(InFlight/.*|ClockCalibration)$' ;;
  groups) filter='^(Groups/.*|ClockCalibration)$' ;;
  layout) filter='^(Layout/.*|ClockCalibration)$' ;;
esac

"$build_dir/bench/lanes_bench" \
    --benchmark_filter="$filter" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
awk -v mode="$mode" '
    /"name":/ { name = $2; gsub(/[",]/, "", name); median = sub(/_median$/, "", name) }
    !median { next }
    /"error_occurred": true/ { skipped[name] = 1 }
    /"ours_MBps":/ { ours[name] = $2 + 0 }
    /"theirs_MBps":/ { openssl[name] = $2 + 0 }
    /"bytes_per_second":/ { rate[name] = $2 + 0 }
    name == "ClockCalibration" && /"items_per_second":/ { clock = $2 + 0 }
    END {
        if (clock > 0) printf "clock %.2f GHz\n", clock / 1e9
        split("scalar interleaved avx2 avx512 automatic", kernels, " ")
        if (mode == "ratio") {
            printf "%-12s %10s %10s %8s %8s\n", "kernel", "GB/s", "openssl", "c/B", "ratio"
            best = ""
            for (k = 1; k <= 4; ++k) {
                n = "SideBySide/" kernels[k]
                if (skipped[n] || !(n in ours)) { printf "%-12s    not on this processor\n", kernels[k]; continue }
                printf "%-12s %10.2f %10.2f %8.3f %8.2f\n", kernels[k], ours[n] / 1e3, openssl[n] / 1e3,
                       (clock > 0 ? clock / (ours[n] * 1e6) : 0), ours[n] / openssl[n]
                if (best == "" || ours[n] > ours[best]) best = n
            }
            if (best == "") { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
            printf "openssl cycles per byte %.3f\n", (clock > 0 ? clock / (openssl[best] * 1e6) : 0)
            sub(/.*\//, "", best)
            printf "ratio %s/openssl %.2f\n", best, ours["SideBySide/" best] / openssl["SideBySide/" best]
        } else if (mode == "table") {
            printf "%-9s", "messages"
            for (k = 1; k <= 5; ++k) printf " %11s", kernels[k]
            printf "\n"
            split("1 2 3 4 8 16 32 48 64", counts, " ")
            for (c = 1; c <= 9; ++c) {
                printf "%-9s", counts[c]
                for (k = 1; k <= 5; ++k) {
                    n = "InFlight/" kernels[k] "/" counts[c]
                    if (n in rate && !skipped[n]) printf " %11.2f", rate[n] / 1e9; else printf " %11s", "-"
                }
                printf "\n"
            }
        } else if (mode == "groups") {
            printf "%-7s", "groups"
            for (k = 2; k <= 4; ++k) printf " %11s", kernels[k]
            printf "\n"
            for (g = 1; g <= 4; ++g) {
                printf "%-7s", g
                for (k = 2; k <= 4; ++k) {
                    n = "Groups/" kernels[k] "/" g
                    if (n in rate && !skipped[n]) printf " %11.2f", rate[n] / 1e9; else printf " %11s", "-"
                }
                printf "\n"
            }
        } else {
            split("staggered page_aligned contiguous", layouts, " ")
            for (l = 1; l <= 3; ++l) printf "%-13s %7.2f GB/s\n", layouts[l], rate["Layout/" layouts[l]] / 1e9
        }
    }'
