#!/usr/bin/env bash
# The Windows program under Wine against the Linux build on the same files: `CheckMD5.com -c`
# (the MinGW build, run by Wine) and `CheckMD5 -c` (the Linux build's command line), whole
# processes, output to /dev/null, the files in the page cache for both. Also times what Wine
# itself costs to start and stop a program (`wine cmd /c exit`), which every run under Wine pays.
#
# Usage: bench/wine_bench.sh SCENARIO [rounds]
#   big     64 files of 32 MiB  (target: within 2x the Linux build's time)
#   small   40,000 files of 4 KiB  (target: within 3x)
# The Windows build is build/windows (as scripts/test.sh makes it); the Linux build is the command
# line alone, built in build/bench-cli without the window, so that it builds whatever state the
# window is in (it runs the same code as the window program's --check). Medians are printed, the
# ratio of the Wine run's time to the Linux build's last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scenario=${1:?scenario: big or small}
rounds=${2:-5}

[ -f build/windows/build.ninja ] || cmake -S . -B build/windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCHECKMD5_BENCHMARKS=OFF >/dev/null
cmake --build build/windows --target CheckMD5Console >/dev/null
[ -f build/bench-cli/build.ninja ] || cmake -S . -B build/bench-cli -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCHECKMD5_TESTS=OFF \
  -DCHECKMD5_BENCHMARKS=OFF >/dev/null
cmake --build build/bench-cli --target CheckMD5 >/dev/null
windows_program=$(realpath build/windows/src/CheckMD5.com)
linux_program=$(realpath build/bench-cli/src/CheckMD5)

# Wine's prefix of the tests, its server and services started once beforehand (their start is not
# what is measured), as a Chinese Windows.
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source scripts/wine-prefix.sh
export LANG=zh_CN.UTF-8
data=$(mktemp -d /tmp/wine_bench.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$data"' EXIT
wineserver -p
wine cmd /c exit >/dev/null 2>&1

case "$scenario" in
  big) for i in $(seq 1 64); do head -c 32M /dev/urandom > "$data/file$i.bin"; done ;;
  small) head -c $((40000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d - "$data/f" ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
(cd "$data" && find . -maxdepth 1 -type f -printf '%P\n' | sort | xargs md5sum > ../sums.md5.$$)
mv "$data/../sums.md5.$$" "$data/sums.md5"
warm() { find "$data" -maxdepth 1 -type f -print0 | xargs -0 cat > /dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # COMMAND...: whole-process wall time, run in the data folder; fails with it
  local start end
  start=$(date +%s.%N)
  (cd "$data" && "$@" > /dev/null) || return 1
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}
failed() { echo "$1 failed" >&2; exit 1; }

wine_times=() linux_times=() bare_times=()
for round in $(seq 1 "$rounds"); do
  bare=$(seconds wine cmd /c exit) || failed "wine cmd /c exit"
  warm; ours=$(seconds wine "$windows_program" -c sums.md5) || failed "CheckMD5.com -c"
  warm; theirs=$(seconds "$linux_program" -c sums.md5) || failed "CheckMD5 -c"
  printf 'round %d: CheckMD5.com -c under Wine %.3f s, Linux CheckMD5 -c %.3f s, wine cmd /c exit %.3f s\n' \
    "$round" "$ours" "$theirs" "$bare"
  wine_times+=("$ours") linux_times+=("$theirs") bare_times+=("$bare")
done
ours=$(printf '%s\n' "${wine_times[@]}" | median)
theirs=$(printf '%s\n' "${linux_times[@]}" | median)
bare=$(printf '%s\n' "${bare_times[@]}" | median)
awk -v ours="$ours" -v theirs="$theirs" -v bare="$bare" 'BEGIN {
  printf "median: CheckMD5.com -c under Wine %.3f s, Linux CheckMD5 -c %.3f s\n", ours, theirs
  printf "median: wine cmd /c exit %.3f s (Wine starting and ending a program)\n", bare
  printf "ratio Wine/Linux time: %.2f\n", ours / theirs
}'
