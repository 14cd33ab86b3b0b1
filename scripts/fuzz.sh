#!/usr/bin/env bash
# Builds the fuzz targets with clang in a tree of their own (build/fuzz) and runs each for a while
# on its seed corpus (fuzz/corpus/TARGET), with AddressSanitizer and UndefinedBehaviorSanitizer.
# What a run finds new is kept in build/fuzz/corpus/TARGET for the next run; the input that makes
# a target fail goes to build/fuzz/crashes. Exits non-zero when any target crashes, breaks one of
# its promises, leaks, runs out of memory or takes longer than 10 s on one input.
#   scripts/fuzz.sh [SECONDS [TARGET...]]   60 seconds for each of check_file, arguments, uri_list
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=("${@:2}")
[ ${#targets[@]} -gt 0 ] || targets=(check_file arguments uri_list)

[ -f build/fuzz/build.ninja ] || cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCHECKMD5_FUZZ=ON
cmake --build build/fuzz --target "${targets[@]/%/_fuzz}"

status=0
mkdir -p build/fuzz/crashes
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$target"
  log=build/fuzz/$target.log
  if build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$target-" \
       "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s, no fault"
  else
    tail -n 40 "$log" >&2
    echo "$target FAILED; the whole output is in $log, the input in build/fuzz/crashes" >&2
    status=1
  fi
done
exit $status
