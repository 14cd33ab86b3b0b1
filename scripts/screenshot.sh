#!/usr/bin/env bash
# Takes docs/screenshot.png: the window after a check over 40 files, on a virtual X display;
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

# A download checked against its published list: 40 files deep in folders with long Chinese
# names, two of them damaged and one missing.
folder="$work/下载/2026 年 12 月 软件发布/云杼 MD5校验工具 安装包与说明文档（完整版）"
mkdir -p "$folder"
for i in $(seq -w 1 40); do
  head -c $((10#$i * 1000)) /dev/urandom > "$folder/第 $i 部分 安装数据.bin"
done
(cd "$folder" && md5sum -- *.bin) > "$folder/MD5SUMS"
printf 'damaged' >> "$folder/第 07 部分 安装数据.bin"
printf 'damaged' >> "$folder/第 23 部分 安装数据.bin"
rm "$folder/第 31 部分 安装数据.bin"

# The check file given on the command line, as "Open with" gives it.
XDG_RUNTIME_DIR=$work build/app/src/app/CheckMD5 "$folder/MD5SUMS" &
app=$!
window=$(xdotool search --sync --name 'MD5校验工具' | head -n 1)
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
sleep 1
click 342 499 # Calculate
sleep 2
xdotool key Return # the verdict's box
sleep 0.5
click 100 212 # the damaged file, and its digest beside it
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png"
kill $app 2>/dev/null || true

# The Windows window: the same check, opened and run by a small helper from the tests, once in
# Chinese and once in English (the window speaks the desktop's language, which Wine takes from
# LANG).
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
windows_shot() { # LANG, the window's title, the picture
  LANG=$1 wine build/windows/tests/win32_demo.exe \
    'C:\下载\2026 年 12 月 软件发布\云杼 MD5校验工具 安装包与说明文档（完整版）\MD5SUMS' >/dev/null 2>&1 &
  app=$!
  window=$(xdotool search --sync --name "$2" | head -n 1)
  sleep 4 # the check file read, the run over 3.7 MB, and Wine's first drawing
  xdotool key Return # the verdict's box
  sleep 1
  # The client area alone, as for the other picture: Wine draws the frame itself here, so the X
  # window is the client area and the frame around it.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  border=$(((WIDTH - 688) / 2))
  top=$((HEIGHT - 540 - border))
  # A damaged file, and its digest beside it (the lists show their last rows: 23 is the sixth);
  # then the mouse away, so that no tooltip covers the lists.
  xdotool mousemove --window "$window" $((border + 100)) $((top + 201)) click 1
  sleep 0.3
  xdotool mousemove --window "$window" $((border + 600)) $((top + 40))
  sleep 1.5
  import -window "$window" -crop 688x540+$border+$top +repage "$3"
  echo "$3"
  xdotool key ctrl+q # the window closes, and the helper ends
  wait $app 2>/dev/null || true
}
windows_shot zh_CN.UTF-8 'MD5校验工具' docs/screenshot-windows.png
windows_shot en_US.UTF-8 'Orlix MD5 Checker' docs/screenshot-windows-en.png
