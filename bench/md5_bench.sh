#!/bin/sh
# Builds the MD5 benchmark in a Release tree and compares Md5Feed over 16 KiB pieces with
# OpenSSL's EVP MD5 on the same data. The figures come from SideBySide_Feed16K, which runs the
# two in alternating turns within each repetition so that other load on the machine falls on
# both alike; repetitions of it and of the clock estimate are shuffled together. Printed are
# the medians over the repetitions, in MB/s (10^6 bytes per second), and, as the last line,
# their ratio ours / OpenSSL.
#
# Usage: bench/md5_bench.sh [repetitions]    (default 21; BUILD_DIR overrides build/bench)
set -eu

cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
repetitions=${1:-21}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target md5_bench >/dev/null

"$build_dir/bench/md5_bench" \
    --benchmark_filter='^(SideBySide_Feed16K|ClockCalibration)$' \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.3 \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
awk '
    /"name":/ { name = $2; gsub(/[",]/, "", name) }
    name == "SideBySide_Feed16K_median" && /"ours_MBps":/    { ours = $2 + 0 }
    name == "SideBySide_Feed16K_median" && /"theirs_MBps":/  { openssl = $2 + 0 }
    name == "ClockCalibration_median" && /"items_per_second":/ { clock = $2 + 0 }
    END {
        if (ours == 0 || openssl == 0) { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
        printf "ours     %7.1f MB/s\n", ours
        printf "openssl  %7.1f MB/s\n", openssl
        if (clock > 0) {
            # A chain of dependent register additions retires one per clock.
            printf "clock    %7.2f GHz, cycles per byte: ours %.2f, openssl %.2f\n",
                clock / 1e9, clock / (ours * 1e6), clock / (openssl * 1e6)
        }
        printf "ratio ours/openssl %.3f\n", ours / openssl
    }'
