#!/usr/bin/env bash
# The command line over folder trees, against the tools a user would otherwise reach for, whole
# processes timed from start to end, over files read again right before each round (so that both
# sides read from the page cache). Medians, the ratio last.
#
# Usage: bench/folders_bench.sh [--cold] SCENARIO [rounds]    (BUILD_DIR overrides build/bench)
#   small   CheckMD5 -p -r over 40,000 files of 4 KiB in 40 folders, against plain md5sum (one
#           process at a time) and against the fastest of find -print0 | xargs -0 -P2 md5sum,
#           md5sum, rhash -r --md5 and md5deep -r (those installed)
#   big     CheckMD5 -p over 64 files of 32 MiB, with io_uring and with plain reads, against
#           md5sum
#   audit   CheckMD5 --audit -r of the unchanged 40,000 files, against CheckMD5 -c of its list
#   update  CheckMD5 --update -r adding 10 files to a list of the 40,000, against a full -p -r;
#           with the bytes each read (rchar of /proc/PID/io), and the floor: /bin/true and
#           find over the same tree
#   memory  peak memory of -p -r and of --audit -r over 1,000,000 empty files, per file
# With --cold, the page cache is emptied before each timing of each command instead, so that every
# command reads from the disk (and loads its own libraries from it); that takes root, and without
# it the script says so and stops. The disk's own word on whether it spins is printed: where it
# says so, the files are read one at a time, and a virtual disk often says so whatever lies below
# (CHECKMD5_DISK=solid, set before the script, overrides it).
set -euo pipefail
export LC_ALL=C  # the clock's decimal point
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build/bench}
cold=false
if [ "${1:-}" = --cold ]; then
  cold=true
  shift
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: --cold empties the page cache, which takes root"; exit 0; fi
fi
scenario=${1:?scenario: small, big, audit, update or memory}
rounds=${2:-5}
if [ -z "${BUILD_DIR:-}" ]; then
  scripts/deps.sh test
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" --target CheckMD5 >/dev/null
checkmd5=$(realpath "$build_dir/src/app/CheckMD5")

data=$(mktemp -d /tmp/folders_bench.XXXXXX)
trap 'rm -rf "$data"' EXIT
tree=$data/tree

small_tree() {  # 40 folders of 1,000 files of 4 KiB
  mkdir "$tree"
  for folder in $(seq -w 0 39); do
    mkdir "$tree/d$folder"
    head -c $((1000 * 4096)) /dev/urandom | split -b 4096 -a 3 -d - "$tree/d$folder/f"
  done
}
# Before each timing: the files in the page cache, or, cold, nothing there at all.
if $cold; then
  warm() { sync; echo 3 > /proc/sys/vm/drop_caches; }
  disk=$(df --output=source /tmp | tail -1)
  disk=$(basename "$(realpath "$disk")")
  for spins in "/sys/class/block/$disk/queue/rotational" "/sys/class/block/$disk/../queue/rotational"; do
    if [ -r "$spins" ]; then
      echo "cache: cold, emptied before each timing; $disk says rotational=$(cat "$spins")" \
           "(CHECKMD5_DISK=${CHECKMD5_DISK:-unset})"
      break
    fi
  done
else
  warm() { find "$tree" -type f -print0 | xargs -0 cat > /dev/null; }
fi
# Before each timing too, ahead of the cache's turn: a scenario's own setting up, which is counted
# for no command.
prepare() { :; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # COMMAND: whole-process wall time, in the data folder, output thrown away
  # The shell's own clock: a date process at each end would add its start to every timing, as
  # much as a short command's whole run on a busy machine.
  local start end
  start=$EPOCHREALTIME
  (cd "$data" && bash -c "$1" > /dev/null 2>&1) || true
  end=$EPOCHREALTIME
  awk "BEGIN { print $end - $start }"
}
# Each command's median over the rounds, printed and kept in m, in the order given.
m=()
compare() {  # LABEL COMMAND [LABEL COMMAND]...
  local -a labels=() commands=()
  while [ $# -gt 0 ]; do labels+=("$1") commands+=("$2"); shift 2; done
  local -A times=()
  for round in $(seq 1 "$rounds"); do
    local line="round $round:"
    for i in "${!commands[@]}"; do
      prepare
      warm
      local t
      t=$(seconds "${commands[$i]}")
      times[$i]+="$t "
      line+=" ${labels[$i]} $t s;"
    done
    echo "$line"
  done
  m=()
  for i in "${!commands[@]}"; do
    m[$i]=$(printf '%s\n' ${times[$i]} | median)
    printf 'median: %s %.3f s\n' "${labels[$i]}" "${m[$i]}"
  done
}
ratio() {  # TEXT EXPRESSION
  awk "BEGIN { printf \"ratio %s: %.3f\\n\", \"$1\", $2 }"
}

for isa in avx512f avx2; do
  if grep -q -m1 -w $isa /proc/cpuinfo; then echo "instruction set: $isa"; break; fi
done

case "$scenario" in
  small)
    small_tree
    refs=("xargs -P2 md5sum" "find tree -type f -print0 | xargs -0 -P2 md5sum")
    command -v rhash >/dev/null && refs+=("rhash -r --md5" "rhash -r --md5 tree")
    command -v md5deep >/dev/null && refs+=("md5deep -r" "md5deep -r tree")
    # Plain md5sum over all the files, a process at a time as xargs runs them, and the fastest of
    # the references; the ratio to the fastest last.
    compare "CheckMD5 -p -r" "'$checkmd5' -p -r tree" \
            "md5sum" "find tree -type f -print0 | xargs -0 md5sum" "${refs[@]}"
    fastest=$(printf '%s\n' "${m[@]:1}" | sort -g | head -1)
    ratio "md5sum / CheckMD5 -p -r time" "${m[1]} / ${m[0]}"
    ratio "fastest reference / CheckMD5 -p -r time" "$fastest / ${m[0]}" ;;
  big)
    mkdir "$tree"
    for i in $(seq -w 1 64); do head -c 32M /dev/urandom > "$tree/file$i.bin"; done
    # The plain reads that stand in where io_uring cannot be had, in the same rounds.
    compare "CheckMD5 -p" "'$checkmd5' -p tree/*" \
            "CheckMD5 -p, plain reads" "CHECKMD5_IO_URING=0 '$checkmd5' -p tree/*" \
            "md5sum" "md5sum tree/*"
    ratio "md5sum / CheckMD5 -p time, plain reads" "${m[2]} / ${m[1]}"
    ratio "md5sum / CheckMD5 -p time" "${m[2]} / ${m[0]}" ;;
  audit)
    small_tree
    (cd "$data" && "$checkmd5" -p -r tree > tree.md5)
    compare "CheckMD5 --audit -r" "'$checkmd5' --audit -r tree.md5 --root tree" \
            "CheckMD5 -c" "'$checkmd5' -c tree.md5"
    ratio "--audit / -c time" "${m[0]} / ${m[1]}" ;;
  update)
    small_tree
    (cd "$data" && "$checkmd5" -p -r tree > tree.md5)
    cp "$data/tree.md5" "$data/list.md5"
    mkdir "$tree/new"
    for i in $(seq 0 9); do head -c 4096 /dev/urandom > "$tree/new/n$i"; done
    # rchar of a process that has ended but is not yet reaped. Reads through io_uring are not
    # counted there, so the counted runs read with plain read() calls.
    read_bytes() {  # COMMAND...
      python3 - "$@" <<'PY'
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], cwd=os.environ["DATA"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=dict(os.environ, CHECKMD5_IO_URING="0"))
os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
io = dict(line.split(": ") for line in open(f"/proc/{child.pid}/io").read().splitlines())
child.wait()
print(io["rchar"])
PY
    }
    export DATA=$data
    echo "bytes read: --update $(read_bytes "$checkmd5" --update -r list.md5 --root tree)" \
         "(the list $(stat -c %s "$data/tree.md5"), the 10 new files 40960)," \
         "full -p -r $(read_bytes "$checkmd5" -p -r tree)"
    # Each timing starts from the list without the new files' lines.
    prepare() { cp "$data/tree.md5" "$data/list.md5"; }
    # What no update can go below, timed the same way: a process that does nothing, and one that
    # only lists the tree's folders (find reads the folders as the update's walk does, and looks
    # at no file: their kinds come with their names).
    compare "CheckMD5 --update -r" "'$checkmd5' --update -r list.md5 --root tree" \
            "CheckMD5 -p -r" "'$checkmd5' -p -r tree" \
            "true" "/bin/true" "find" "find tree -type f"
    ratio "--update time over the floor (find) time" "${m[0]} / ${m[3]}"
    ratio "--update / full print time" "${m[0]} / ${m[1]}" ;;
  memory)
    mkdir "$tree"
    for folder in $(seq 0 999); do mkdir "$tree/$folder"; done
    (cd "$tree" && seq 0 999999 | awk '{ print $1 % 1000 "/" $1 }' | xargs touch)
    peak() {  # COMMAND...: maximum resident set size in bytes
      (cd "$data" && /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ { print $NF * 1024 }')
    }
    (cd "$data" && "$checkmd5" -p -r tree > tree.md5)
    printing=$(peak "$checkmd5" -p -r tree)
    auditing=$(peak "$checkmd5" --audit -r --quiet tree.md5 --root tree)
    awk -v printing="$printing" -v auditing="$auditing" 'BEGIN {
      printf "peak: -p -r %.0f MB, --audit -r %.0f MB\n", printing / 1e6, auditing / 1e6
      printf "bytes per file: -p -r %.0f, --audit -r %.0f\n", printing / 1e6, auditing / 1e6
    }' ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
