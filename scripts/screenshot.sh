#!/usr/bin/env bash
# Takes docs/screenshot.png: the window after a run over a few files, on a virtual X display;
# then docs/screenshot-windows.png: the Windows window, cross-built, under Wine on that display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh screenshot
scripts/build-app.sh

work=/tmp/checkmd5-demo
rm -rf "$work"
display=:57
Xvfb $display -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

mkdir -p "$work/下载"
head -c 3000000 /dev/urandom > "$work/下载/debian-12-netinst.iso"
printf 'hello, world\n' > "$work/下载/readme.txt"
head -c 700000 /dev/urandom > "$work/下载/照片 2026-12.jpg"
: > "$work/下载/empty.log"

# The dialog opens in the working folder; there every file is chosen at once.
(cd "$work/下载" && exec "$OLDPWD/build/app/src/app/CheckMD5") &
app=$!
window=$(xdotool search --sync --name 'MD5校验工具' | head -n 1)
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }

click 342 467 # Add
dialog=$(xdotool search --sync --name "请选择需要计算的文件" | head -n 1)
xdotool windowfocus --sync "$dialog"
xdotool mousemove --window "$dialog" 150 72 click 1
xdotool key ctrl+a Return
sleep 0.5
click 342 499 # Calculate
sleep 1
click 100 134 # the first file, and its digest beside it
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png"
kill $app 2>/dev/null || true

# The Windows window: the same kind of files, added and run by a small helper from the tests.
if [ ! -f build/windows/build.ninja ]; then
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_BENCHMARKS=OFF
fi
cmake --build build/windows --target win32_demo
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source scripts/wine-prefix.sh
trap 'kill $app $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work" "$drive"' EXIT
drive="$WINEPREFIX/drive_c/下载"
rm -rf "$drive"
cp -r "$work/下载" "$drive"
LANG=zh_CN.UTF-8 wine build/windows/tests/win32_demo.exe 'C:\下载\debian-12-netinst.iso' \
  'C:\下载\empty.log' 'C:\下载\readme.txt' 'C:\下载\照片 2026-12.jpg' >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --name 'MD5校验工具' | head -n 1)
sleep 3 # the run over 3.7 MB, and Wine's first drawing
# The client area alone, as for the other picture: Wine draws the frame itself here.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(((WIDTH - 688) / 2))
import -window "$window" -crop 688x540+$border+$((HEIGHT - 540 - border)) +repage \
  docs/screenshot-windows.png
echo "docs/screenshot-windows.png"
