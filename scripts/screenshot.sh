#!/usr/bin/env bash
# Takes docs/screenshot.png and docs/screenshot-en.png: the window in Chinese and in English after
# a check over 40 files, on a virtual X display; then docs/screenshot-windows.png: the Windows
# window, cross-built, under Wine on that display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh screenshot
scripts/build-app.sh

work=/tmp/checkmd5-demo
rm -rf "$work"
mkdir -m 700 "$work" # the runtime folder the window meets its second starts in: private
app=
source scripts/virtual-display.sh
start_virtual_display 1024x768x24
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display

# A download checked against its published list: 40 files deep in folders with long names, two of
# them damaged and one missing. Prints the check file's path.
download() {  # FOLDER PART-NAME (with %s for the part's number)
  local folder=$1 part=$2
  mkdir -p "$folder"
  for i in $(seq -w 1 40); do
    head -c $((10#$i * 1000)) /dev/urandom > "$folder/$(printf "$part" "$i")"
  done
  (cd "$folder" && md5sum -- *.bin) > "$folder/MD5SUMS"
  printf 'damaged' >> "$folder/$(printf "$part" 07)"
  printf 'damaged' >> "$folder/$(printf "$part" 23)"
  rm "$folder/$(printf "$part" 31)"
}

# The check file given on the command line, as "Open with" gives it; the run, the verdict's box
# dismissed, a damaged file selected with its digest beside it.
shoot() {  # LANGUAGE TITLE CHECK-FILE PICTURE
  CHECKMD5_LANGUAGE=$1 XDG_RUNTIME_DIR=$work build/app/src/app/CheckMD5 "$3" &
  app=$!
  local window
  window=$(xdotool search --sync --name "$2" | head -n 1)
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
  sleep 1
  click 342 499 # Calculate
  sleep 2
  xdotool key Return # the verdict's box
  sleep 0.5
  click 100 212 # the damaged file, and its digest beside it
  xdotool mousemove --window "$window" 600 40 # no tooltip over the lists
  sleep 1.5
  import -window "$window" "$4"
  echo "$4"
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
}

zh="$work/下载/2026 年 12 月 软件发布/云杼 MD5校验工具 安装包与说明文档（完整版）"
download "$zh" '第 %s 部分 安装数据.bin'
shoot zh 'MD5校验工具' "$zh/MD5SUMS" docs/screenshot.png
en="$work/Downloads/2026-12 software release/Orlix MD5 Checker installer and documents (full)"
download "$en" 'part %s setup data.bin'
shoot en 'MD5 Checker' "$en/MD5SUMS" docs/screenshot-en.png

# The Windows window: the same check, opened and run by a small helper from the tests, once in
# Chinese and once in English (the window speaks the desktop's language, which Wine takes from
# LANG).
if [ ! -f build/windows/build.ninja ]; then
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_BENCHMARKS=OFF
fi
cmake --build build/windows --target win32_demo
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
