#!/usr/bin/env bash
# Makes the Wine prefix at $WINEPREFIX ready for the Windows window, once: Chinese text drawn
# (a zh_CN locale, and WenQuanYi Micro Hei for SimSun, the font Wine falls back to for Chinese)
# and Wine drawing the window frames itself (with no window manager, closing a window would wait).
# Sourced by test.sh and screenshot.sh; the Wine processes then run with LANG=zh_CN.UTF-8.
if ! locale -a | grep -qix 'zh_CN.utf-\?8'; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
if [ ! -f "$WINEPREFIX/system.reg" ] || ! grep -q 'Managed"="N' "$WINEPREFIX/user.reg"; then
  wineboot --init
  LANG=zh_CN.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun \
    /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver --wait
fi
