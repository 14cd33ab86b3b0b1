#!/usr/bin/env bash
# Sets up the Wine the Windows build runs under: a prefix of its own under the build folder
# (build/windows/wineprefix), quiet, without Mono and Gecko; and makes it ready for the Windows
# window, once (the registry is on disk only once the server has gone): Chinese text drawn (a
# zh_CN locale, and WenQuanYi Micro Hei for SimSun, the font Wine falls back to for Chinese) and
# Wine drawing the window frames itself (with no window manager, closing a window would wait).
# Sourced from the repository's top folder by test.sh, screenshot.sh and compare-faces.sh; the
# Wine processes then run with LANG=zh_CN.UTF-8, or en_US.UTF-8 and zh_TW.UTF-8 for the window
# in English and in Traditional Chinese.
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# English and Traditional Chinese too, for the window's tests in them: without a UTF-8 locale of
# that name, Wine cannot spell file names beyond ASCII.
for language in zh_CN en_US zh_TW; do
  if ! locale -a | grep -qix "$language.utf-\?8"; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i $language -f UTF-8 $language.UTF-8
  fi
done
if [ ! -f "$WINEPREFIX/system.reg" ] || ! grep -q 'Managed"="N' "$WINEPREFIX/user.reg"; then
  wineboot --init
  LANG=zh_CN.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun \
    /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver --wait
fi
