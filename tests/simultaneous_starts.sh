#!/usr/bin/env bash
# Eight files opened at once from a file manager start the program eight times at once, one file
# each: they end in one window that takes all eight, whatever the timing. Each round has an X
# server of its own with no other client, as a bare Xvfb or a kiosk has (such a server resets when
# its last client leaves); every other round slows the first start, while it holds its turn and
# once it is the window, for longer than a start ever waited for the window before it took its
# place. The window names each path it takes in on its standard output (CHECKMD5_TEST_PRINT_TAKEN).
# Last, a start made while the window fades out on its way to closing opens a window of its own
# and lists its file there: the closing window must not take the file with it.
#
#   simultaneous_starts.sh PROGRAM [ROUNDS]
#
# Prints a line per round that failed and a summary; exits 1 when any round failed.
set -uo pipefail
program=$(realpath "$1")
rounds=${2:-20}
cd "$(dirname "$0")/.."
source scripts/virtual-display.sh

work=$(mktemp -d /tmp/checkmd5-starts.XXXXXX)
xvfb=
starts=()
cleanup() {
    for pid in "${starts[@]}"; do kill -9 "$pid" 2>/dev/null; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
files=()
for i in $(seq 8); do
    printf '%s\n' "$i" >"$work/file $i.bin"
    files+=("$work/file $i.bin")
done
expected=$(printf '%s\n' "${files[@]}" | sort)
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb CHECKMD5_TEST_PRINT_TAKEN=1
# In the sanitizer build: the block libdbus (which Qt's X11 platform brings in) leaves at exit is
# the library's, not the program's.
printf 'leak:libdbus-1.so\n' >"$work/leaks"
export LSAN_OPTIONS=suppressions=$work/leaks:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
unset WAYLAND_DISPLAY

round() { # slowed: milliseconds the first start is slowed by
    local slowed=$1 i pid
    start_virtual_display 640x480x24
    starts=()
    for i in $(seq 8); do
        [ "$i" -eq 1 ] || slowed=0
        DISPLAY=$display CHECKMD5_TEST_SLOW_START=$slowed \
            "$program" "${files[i - 1]}" >"$work/taken $i" 2>"$work/said $i" &
        starts+=($!)
    done
    # Seven hand their file over and end; the one left is the window, once it has taken all.
    local running taken
    for _ in $(seq 600); do
        running=()
        for pid in "${starts[@]}"; do
            kill -0 "$pid" 2>/dev/null && running+=("$pid")
        done
        taken=$(cat "$work"/taken* | wc -l)
        [ ${#running[@]} -eq 0 ] && break
        [ ${#running[@]} -eq 1 ] && [ "$taken" -ge 8 ] && break
        sleep 0.1
    done
    local failed=0 windows=${#running[@]}
    for pid in "${running[@]}"; do kill -TERM "$pid"; done
    for pid in "${starts[@]}"; do
        wait "$pid" || failed=1
    done
    starts=()
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=
    local got
    got=$(cat "$work"/taken* | sort)
    if [ "$windows" -ne 1 ] || [ "$got" != "$expected" ] || [ $failed -ne 0 ]; then
        echo "$windows windows, $(grep -c . <<<"$got") files taken, every start ended well: $((1 - failed))"
        cat "$work"/said*
        return 1
    fi
    # Nothing said on the way: no display that would not open, no warning from Qt.
    ! grep . "$work"/said*
}

closing_round() {
    local first second taken
    start_virtual_display 640x480x24
    DISPLAY=$display "$program" >"$work/taken first" 2>"$work/said first" &
    first=$!
    starts=("$first")
    for _ in $(seq 300); do
        find "$work/runtime" -type s | grep -q . && break
        sleep 0.1
    done
    sleep 0.5  # the window shows right after its socket listens
    # SIGTERM closes the window as a logout does: it fades out, then the program ends.
    kill -TERM "$first"
    DISPLAY=$display "$program" "${files[0]}" >"$work/taken second" 2>"$work/said second" &
    second=$!
    starts+=("$second")
    for _ in $(seq 300); do
        taken=$(cat "$work/taken second")
        [ -n "$taken" ] && break
        kill -0 "$second" 2>/dev/null || break
        sleep 0.1
    done
    local alive=0
    kill -0 "$second" 2>/dev/null && alive=1
    kill -TERM "$second" 2>/dev/null
    wait "$first" "$second"
    starts=()
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=
    if [ "$taken" != "${files[0]}" ] || [ $alive -ne 1 ] || [ -s "$work/taken first" ]; then
        echo "the start during the fade-out: window of its own $alive, took '$taken';" \
            "the closing window took '$(cat "$work/taken first")'"
        cat "$work"/said*
        return 1
    fi
}

passed=0
for number in $(seq "$rounds"); do
    slowed=$((number % 2 == 0 ? 2500 : 0))
    if round $slowed >"$work/round" 2>&1; then
        passed=$((passed + 1))
    else
        echo "round $number (first start slowed by $slowed ms):"
        sed 's/^/    /' "$work/round"
    fi
done
echo "one window with all 8 files in $passed of $rounds rounds"
closing=0
for number in $(seq 3); do
    if closing_round >"$work/round" 2>&1; then
        closing=$((closing + 1))
    else
        echo "closing round $number:"
        sed 's/^/    /' "$work/round"
    fi
done
echo "a start during the fade-out opened its own window in $closing of 3 rounds"
[ "$passed" -eq "$rounds" ] && [ "$closing" -eq 3 ]
