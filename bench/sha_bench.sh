#!/bin/sh
# Builds the SHA benchmark in a Release tree and prints medians over repetitions, shuffled
# together so that other load on the machine falls on all alike. All on one core.
#
#   bench/sha_bench.sh [repetitions]          SHA-1, SHA-224/256 and SHA-384/512 against
#                                             OpenSSL's EVP digests on the same cached data, 1 GiB
#                                             a side per repetition in alternating turns; each
#                                             algorithm's last line is its ratio ours / OpenSSL
#   bench/sha_bench.sh lanes [repetitions]    each SHA-256 lane kernel over 32 cached messages
#                                             of 64 KiB against one stream of the SHA
#                                             instructions on the same messages; the last line is
#                                             the ratio of the kernel the program picks for 32
#   bench/sha_bench.sh table [repetitions]    GB/s of each lane kernel by messages in flight
#   bench/sha_bench.sh groups [repetitions]   GB/s of each lane kernel by groups woven together
#   bench/sha_bench.sh speed                  openssl speed -evp sha1/sha256/sha512 -bytes 16384
#
# MB/s and GB/s are 10^6 and 10^9 bytes per second. Repetitions default to 9; BUILD_DIR
# overrides build/bench.
set -eu

cd "$(dirname "$0")/.."
mode=ratio
case "${1:-}" in lanes|table|groups|speed) mode=$1; shift ;; esac
repetitions=${1:-9}

if [ "$mode" = speed ]; then
  for algorithm in sha1 sha256 sha512; do
    openssl speed -evp "$algorithm" -bytes 16384 -seconds 3 2>/dev/null |
      awk -v a="$algorithm" '$1 == a { sub(/k$/, "", $2); printf "openssl speed %-7s %8.1f MB/s\n", a, $2 * 1000 / 1e6 }'
  done
  exit 0
fi

scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target sha_bench >/dev/null

case $mode in
  ratio) filter='^(Sha1/.*|Sha224/.*|Sha256/.*|Sha384/.*|Sha512/.*|ClockCalibration)$' ;;
  lanes) filter='^(LanesAgainstOneStream/.*|ClockCalibration)$' ;;
  table) filter='^(InFlight/.*|ClockCalibration)$' ;;
  groups) filter='^(Groups/.*|ClockCalibration)$' ;;
esac

"$build_dir/bench/sha_bench" \
    --benchmark_filter="$filter" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
awk -v mode="$mode" '
    /"name":/ { name = $2; gsub(/[",]/, "", name); median = sub(/_median$/, "", name); sub(/\/iterations:[0-9]+/, "", name) }
    !median { next }
    /"error_occurred": true/ { skipped[name] = 1 }
    /"ours_MBps":/ { ours[name] = $2 + 0 }
    /"theirs_MBps":/ { theirs[name] = $2 + 0 }
    /"bytes_per_second":/ { rate[name] = $2 + 0 }
    name == "ClockCalibration" && /"items_per_second":/ { clock = $2 + 0 }
    function cycles(mbps) { return clock > 0 && mbps > 0 ? clock / (mbps * 1e6) : 0 }
    END {
        if (clock > 0) printf "clock %.2f GHz\n", clock / 1e9
        if (mode == "ratio") {
            split("Sha1/portable Sha1/automatic Sha256/portable Sha256/automatic Sha224/automatic Sha512/portable Sha512/automatic Sha384/automatic", runs, " ")
            printf "%-18s %10s %10s %8s %8s %7s\n", "", "ours MB/s", "openssl", "c/B", "openssl", "ratio"
            for (r = 1; r <= 8; ++r) {
                n = runs[r]
                if (skipped[n] || !(n in ours)) { printf "%-18s not on this processor\n", n; continue }
                printf "%-18s %10.1f %10.1f %8.2f %8.2f %7.3f\n", n, ours[n], theirs[n],
                       cycles(ours[n]), cycles(theirs[n]), ours[n] / theirs[n]
                if (n ~ /automatic$/) {
                    algorithm = n; sub(/\/.*/, "", algorithm)
                    printf "ratio %s ours/openssl %.3f\n", tolower(algorithm), ours[n] / theirs[n]
                }
            }
            if (!("Sha512/automatic" in ours)) { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
        } else if (mode == "lanes") {
            split("single sha_streams avx512 automatic", kernels, " ")
            printf "%-12s %10s %12s %8s %8s\n", "kernel", "GB/s", "one stream", "c/B", "ratio"
            for (k = 1; k <= 4; ++k) {
                n = "LanesAgainstOneStream/" kernels[k]
                if (skipped[n] || !(n in ours)) { printf "%-12s    not on this processor\n", kernels[k]; continue }
                printf "%-12s %10.2f %12.2f %8.3f %8.2f\n", kernels[k], ours[n] / 1e3, theirs[n] / 1e3,
                       cycles(ours[n]), ours[n] / theirs[n]
            }
            n = "LanesAgainstOneStream/automatic"
            if (!(n in ours)) { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
            printf "ratio lanes/one-stream %.2f\n", ours[n] / theirs[n]
        } else if (mode == "table") {
            split("single sha_streams avx512 automatic", kernels, " ")
            printf "%-9s", "messages"
            for (k = 1; k <= 4; ++k) printf " %11s", kernels[k]
            printf "\n"
            split("1 2 3 4 6 8 10 12 14 16 20 24 28 32 48 64", counts, " ")
            for (c = 1; c <= 16; ++c) {
                printf "%-9s", counts[c]
                for (k = 1; k <= 4; ++k) {
                    n = "InFlight/" kernels[k] "/" counts[c]
                    if (n in rate && !skipped[n]) printf " %11.2f", rate[n] / 1e9; else printf " %11s", "-"
                }
                printf "\n"
            }
        } else {
            printf "%-7s %11s %11s\n", "groups", "sha_streams", "avx512"
            for (g = 1; g <= 4; ++g) {
                printf "%-7s", g
                split("sha_streams avx512", kernels, " ")
                for (k = 1; k <= 2; ++k) {
                    n = "Groups/" kernels[k] "/" g
                    if (n in rate && !skipped[n]) printf " %11.2f", rate[n] / 1e9; else printf " %11s", "-"
                }
                printf "\n"
            }
        }
    }'
