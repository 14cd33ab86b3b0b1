#!/bin/sh
# Makes TARGET a copy of the Wine prefix the tests run in ($WINEPREFIX, set up by
# scripts/wine-prefix.sh) whose desktop has the DPI given, and starts its server the way
# scripts/test.sh starts the first one's, so that Wine's own background programs never hold a
# test's output open.
#   wine_prefix_at_dpi.sh TARGET DPI
set -eu
target=$1 dpi=$2
[ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ] || {
    echo "no Wine prefix to copy: set WINEPREFIX (scripts/wine-prefix.sh)" >&2
    exit 1
}
if [ ! -f "$target/system.reg" ]; then
    rm -rf "$target"
    cp -a "$WINEPREFIX" "$target"
fi
export WINEPREFIX=$target
wineserver -p >/dev/null 2>&1 </dev/null
for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
done
wine cmd /c exit >/dev/null 2>&1 </dev/null
