#!/bin/sh
# Builds the benchmark of the engines beyond MD5 and the SHA-1/SHA-2 family in a Release tree and
# prints medians over repetitions, shuffled together so that other load on the machine falls on
# all alike, each engine beside its reference measured in the same turns:
#   crc32      one core, cached 16 KiB pieces, against zlib's crc32 (the goal: 10 GB/s)
#   blake3     the program (-p -a blake3) over a cached 1 GiB file, on every core, against b3sum
#              over the same file; and against the program's SHA-256 (one core) over it
#   blake2b    the program (-p -a blake2b) over a cached 256 MiB file, against b2sum; and one
#              core, cached pieces, each kernel and the one chosen, against OpenSSL's BLAKE2b-512
#   xxh3       one core, cached pieces, against libxxhash; and the best of short runs over 100 KB,
#              as `xxhsum -H3 -b` measures, against the figure it prints
#   sha3-256, sha3-512, sm3   one core, cached pieces, against OpenSSL
# The kernel each engine chose is in brackets; the last line of each engine is its ratio
# ours / reference. The runs of whole processes are timed by the wall clock, the others by the
# processor time of the thread. SHA-224 and SHA-384 are in sha_bench.sh beside their bases.
#
# Usage: bench/digests_bench.sh [repetitions]   (default 5; BUILD_DIR overrides build/bench)
# MB/s is 10^6 bytes per second.
set -eu

cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir=${BUILD_DIR:-build/bench}
repetitions=${1:-5}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target digests_bench >/dev/null
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores," \
     "$(grep -o -m1 -w -e avx512f /proc/cpuinfo || echo 'no avx512f')"

# xxhsum's own benchmark, the figure its users quote, in MB/s.
xxhsum_figure=$(xxhsum -H3 -b 2>&1 | tr '\r' '\n' | sed -n 's/.*(\([0-9.]*\) MB\/s).*/\1/p' | tail -n 1)

"$build_dir/bench/digests_bench" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
awk -v xxhsum="${xxhsum_figure:-0}" '
    /"name":/ { name = $2; gsub(/[",]/, "", name); median = sub(/_median$/, "", name)
                sub(/\/iterations:[0-9]+/, "", name); sub(/\/real_time/, "", name) }
    !median { next }
    /"error_occurred": true/ { skipped[name] = 1 }
    /"label":/ { label[name] = $0; sub(/.*"label": "/, "", label[name]); sub(/".*/, "", label[name]) }
    /"ours_MBps":/ { ours[name] = $2 + 0 }
    /"theirs_MBps":/ { theirs[name] = $2 + 0 }
    /"best_MBps":/ { best[name] = $2 + 0 }
    function row(n, reference, what) {
        if (skipped[n] || !(n in ours)) { printf "%-24s not measured\n", n; return }
        printf "%-24s %10.1f %10.1f  %-10s %7.3f\n", n (n in label ? " [" label[n] "]" : ""),
               ours[n], theirs[n], reference, ours[n] / theirs[n]
        if (what != "") printf "ratio %s %.3f\n", what, ours[n] / theirs[n]
    }
    END {
        printf "%-24s %10s %10s  %-10s %7s\n", "", "ours MB/s", "reference", "", "ratio"
        row("Crc32/portable", "zlib", "")
        row("Crc32/automatic", "zlib", "crc32 ours/zlib")
        if ("Crc32/automatic" in ours) printf "crc32 %.2f GB/s on one core\n", ours["Crc32/automatic"] / 1e3
        row("Blake3FileAgainstSha256", "our sha256", "blake3 (all cores)/sha256 (one)")
        row("Blake3File", "b3sum", "blake3 ours/b3sum")
        row("Blake2b/portable", "openssl", "")
        row("Blake2b/sse41", "openssl", "")
        row("Blake2b/automatic", "openssl", "")
        row("Blake2bFile", "b2sum", "blake2b ours/b2sum")
        row("Xxh3", "libxxhash", "xxh3 ours/libxxhash")
        if (xxhsum > 0 && ("Xxh3BestRun" in best))
            printf "ratio xxh3 ours/xxhsum-b %.3f (best runs over 100 KB: ours %.1f MB/s, xxhsum -H3 -b %.1f MB/s)\n",
                   best["Xxh3BestRun"] / xxhsum, best["Xxh3BestRun"], xxhsum
        row("Sha3_256", "openssl", "sha3-256 ours/openssl")
        row("Sha3_512", "openssl", "sha3-512 ours/openssl")
        row("Sm3", "openssl", "sm3 ours/openssl")
        if (!("Sm3" in ours)) { print "benchmark output not understood" > "/dev/stderr"; exit 1 }
    }'
