#!/usr/bin/env bash
# Drives both windows, the Qt one and the Windows one under Wine, through the same day on the same
# files (a check file opened, the run, the verdict, three rows selected with Shift, deleted
# together, the window closed with Ctrl+Q) and puts each step's two pictures side by side in
# $1 (default /tmp/checkmd5-faces), so that a person can see that they behave alike, row for
# row. Uses the builds scripts/test.sh makes (build/release, build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/checkmd5-faces}
language=${CHECKMD5_LANGUAGE:-zh}
mkdir -p "$out"
work=$(mktemp -d)
source scripts/virtual-display.sh
start_virtual_display 1280x1024x24
export DISPLAY=$display
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work" "${drive:-}"' EXIT
source scripts/wine-prefix.sh

# Five files, one damaged and one missing, and their published list.
files="$work/下载"
mkdir -p "$files"
for i in 1 2 3 4 5; do head -c $((i * 70000)) /dev/urandom > "$files/part $i.bin"; done
(cd "$files" && md5sum -- *.bin) > "$files/MD5SUMS"
printf 'damaged' >> "$files/part 2.bin"
rm "$files/part 4.bin"

# One face's day. The window's client area starts at (left, top) in its X window.
day() {  # NAME X-WINDOW LEFT TOP PID
  local name=$1 window=$2 left=$3 top=$4 pid=$5
  # From the screen, so that a box over the window is in the picture too.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local x=$((X + left)) y=$((Y + top))
  shot() { import -window root -crop 688x540+$x+$y +repage "$out/$name-$1.png"; }
  click() { xdotool mousemove --window "$window" $((left + $1)) $((top + $2)) click 1; sleep 0.7; }
  row() { echo $((128 + 2 + 13 * $1 + 6)); }  # the middle of a list row
  sleep 2
  shot 1-listed
  click 342 499  # Calculate
  sleep 3
  shot 2-verdict
  xdotool key Return
  sleep 1
  click 500 "$(row 0)"  # the first result, then Shift and the third
  xdotool keydown shift
  click 500 "$(row 2)"
  xdotool keyup shift
  xdotool mousemove --window "$window" $((left + 600)) $((top + 40))
  sleep 1
  shot 3-selected
  click 421 467  # Delete
  xdotool mousemove --window "$window" $((left + 600)) $((top + 40))
  sleep 1
  shot 4-deleted
  xdotool key ctrl+q
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name: still running after Ctrl+Q" >&2
    kill "$pid"
  else
    echo "$name: ended after Ctrl+Q"
  fi
}

mkdir -m 700 "$work/runtime"
CHECKMD5_LANGUAGE=$language XDG_RUNTIME_DIR=$work/runtime build/release/src/app/CheckMD5 \
  "$files/MD5SUMS" &
qt=$!
window=$(xdotool search --sync --onlyvisible --name 'MD5' | head -n 1)
day qt "$window" 0 0 $qt

drive="$WINEPREFIX/drive_c/下载"
rm -rf "$drive"
cp -r "$files" "$drive"
wine_language=zh_CN.UTF-8
[ "$language" = en ] && wine_language=en_US.UTF-8
LANG=$wine_language wine build/windows/src/CheckMD5.exe 'C:\下载\MD5SUMS' >/dev/null 2>&1 &
win=$!
window=$(xdotool search --sync --onlyvisible --name 'MD5' | head -n 1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(((WIDTH - 688) / 2))
day windows "$window" $border $((HEIGHT - 540 - border)) $win

for step in 1-listed 2-verdict 3-selected 4-deleted; do
  convert "$out/qt-$step.png" "$out/windows-$step.png" +append "$out/$step.png"
  echo "$out/$step.png"
done
