#!/usr/bin/env bash
# The packages as users get them. scripts/package.sh makes them; the Debian package passes
# lintian and the desktop's validators and holds each file where it belongs; under Wine, in a
# prefix of its own, the Windows installer installs silently and registers the program, a check
# file opens in the window as Explorer opens it, and the uninstaller leaves nothing behind.
# Needs an X display for the window (scripts/test.sh gives it one; without, it starts Xvfb).
# Prints "ok"/"not ok" per check and exits 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d /tmp/checkmd5-package-test.XXXXXX)
xvfb=
cleanup() {
    WINEPREFIX=$work/wine wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() { # description, command...: runs the command, its output kept for a failure
    local description=$1
    shift
    if "$@" >"$work/output" 2>&1; then
        echo "ok - $description"
    else
        echo "not ok - $description"
        sed 's/^/    /' "$work/output"
        failures=$((failures + 1))
    fi
}

version=$(sed -n 's/^project(CheckMD5 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=dist/checkmd5_${version}_$(dpkg --print-architecture).deb
setup=dist/CheckMD5-$version-windows-x64-setup.exe
zip=dist/CheckMD5-$version-windows-x64.zip
mapfile -t check_file_names < <(cmake -P cmake/CheckFileNames.cmake 2>&1)
id=example.orlix.CheckMD5

# ------------------------------------------------------------------------------ built
built() {
    bash scripts/package.sh || return 1
    ls -l "$deb" "$setup" "$zip" || return 1
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "the package is not $version"; return 1; }
    local listing
    listing=$(cmake -E tar tf "$zip") || return 1
    for file in CheckMD5.exe CheckMD5.com 说明.txt portable guide/index.zh_CN.html guide/index.zh_TW.html \
                guide/index.en.html guide/guide.css guide/screenshot.png; do
        grep -qxF "CheckMD5-$version-windows-x64/$file" <<<"$listing" || { echo "zip lacks $file"; return 1; }
    done
}
check "scripts/package.sh makes the Debian package, the installer and the zip" built

# ------------------------------------------------------------------------------ validated
dpkg-deb -x "$deb" "$work/deb"
validated() {
    lintian --fail-on error "$deb" || return 1
    desktop-file-validate "$work/deb/usr/share/applications/$id.desktop" || return 1
    appstreamcli validate --no-net "$work/deb/usr/share/metainfo/$id.metainfo.xml" || return 1
    grep -qF "<release version=\"$version\"" "$work/deb/usr/share/metainfo/$id.metainfo.xml" || return 1
    grep -qx "MimeType=text/x-checksums;" "$work/deb/usr/share/applications/$id.desktop" || return 1
    for name in "${check_file_names[@]}"; do
        grep -qF "<glob pattern=\"$name\"/>" "$work/deb/usr/share/mime/packages/$id.xml" ||
            { echo "no glob for $name"; return 1; }
    done
}
check "lintian, desktop-file-validate and appstreamcli validate pass" validated

# ------------------------------------------------------------------------------ listed
listed() {
    local contents
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}') || return 1
    local expected=(
        usr/bin/CheckMD5
        usr/libexec/checkmd5/checkmd5-window
        "usr/share/applications/$id.desktop"
        "usr/share/mime/packages/$id.xml"
        "usr/share/metainfo/$id.metainfo.xml"
        "usr/share/icons/hicolor/scalable/apps/$id.svg"
        usr/share/man/man1/CheckMD5.1.gz
        usr/share/man/zh_CN/man1/CheckMD5.1.gz
        usr/share/man/zh_TW/man1/CheckMD5.1.gz
        usr/share/bash-completion/completions/CheckMD5
        "usr/share/kio/servicemenus/$id.desktop"
        usr/share/checkmd5/guide/index.zh_CN.html
        usr/share/checkmd5/guide/index.zh_TW.html
        usr/share/checkmd5/guide/index.en.html
        usr/share/checkmd5/guide/guide.css
        usr/share/checkmd5/guide/screenshot.png
        usr/share/doc/checkmd5/copyright
        usr/share/doc/checkmd5/changelog.gz
    )
    for size in 16 22 24 32 48 64 128 256; do
        expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
    done
    for file in "${expected[@]}"; do
        grep -qxF "./$file" <<<"$contents" || { echo "missing: /$file"; return 1; }
    done
}
check "dpkg-deb -c lists each file where it belongs" listed

# ------------------------------------------------------------------------------ Windows
export WINEPREFIX=$work/wine WINEDEBUG=-all LANG=zh_CN.UTF-8
# Wine would otherwise copy the shortcut and the associations into this machine's desktop menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -z "${DISPLAY:-}" ]; then
    source scripts/virtual-display.sh
    start_virtual_display 1024x768x24
    export DISPLAY=$display
fi
wineboot --init >/dev/null 2>&1
wineserver --wait
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O2 -static -o "$work/package_probe.exe" \
    tests/package_probe.cpp

local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir="$local_app_data\\Programs\\CheckMD5"
program="$install_dir\\CheckMD5.exe"
open_command="\"$program\" \"%1\""
drive_c=$WINEPREFIX/drive_c
shortcut="$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/云杼 MD5校验工具.lnk"

# A value as "reg query" shows it (reg writes in the console's code page, GBK for zh_CN). On a
# loaded machine a reg start under Wine now and then prints nothing at all: an empty answer is
# asked again once.
registry() { # key, [value name; the default value when left out]
    local which=(/ve) value
    [ $# -gt 1 ] && which=(/v "$2")
    for _ in 1 2; do
        value=$(wine reg query "$1" "${which[@]}" 2>/dev/null | iconv -f GBK -t UTF-8 |
            tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p')
        [ -n "$value" ] && break
    done
    printf '%s\n' "$value"
}
expect() { # what, actual, expected
    [ "$2" = "$3" ] || { echo "$1: \"$2\", expected \"$3\""; return 1; }
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orlix.CheckMD5'
installed() {
    wine "$(winepath -w "$setup")" /S || return 1
    [ -f "$(winepath -u "$program")" ] || { echo "no $program"; return 1; }
    grep -qaF "$program" "$shortcut" || { echo "no shortcut to $program"; return 1; }
    local uninstall=$uninstall_key
    expect DisplayName "$(registry "$uninstall" DisplayName)" "云杼 MD5校验工具" || return 1
    expect DisplayVersion "$(registry "$uninstall" DisplayVersion)" "$version" || return 1
    expect Publisher "$(registry "$uninstall" Publisher)" "云杼软件" || return 1
    expect DisplayIcon "$(registry "$uninstall" DisplayIcon)" "$program,0" || return 1
    expect UninstallString "$(registry "$uninstall" UninstallString)" \
        "\"$install_dir\\uninstall.exe\"" || return 1
    expect QuietUninstallString "$(registry "$uninstall" QuietUninstallString)" \
        "\"$install_dir\\uninstall.exe\" /S" || return 1
    [ -n "$(registry "$uninstall" EstimatedSize)" ] || { echo "no EstimatedSize"; return 1; }
    local classes='HKCU\Software\Classes'
    for name in "${check_file_names[@]}"; do
        [[ $name == \*.* ]] || continue
        expect "${name#\*}" "$(registry "$classes\\${name#\*}")" Orlix.CheckMD5.CheckFile || return 1
    done
    expect "the ProgID's open command" \
        "$(registry "$classes\\Orlix.CheckMD5.CheckFile\\shell\\open\\command")" "$open_command" || return 1
    for class in '*' Directory; do
        expect "$class's verb" "$(registry "$classes\\$class\\shell\\Orlix.CheckMD5")" "用云杼 MD5 校验" ||
            return 1
        expect "$class's verb's command" \
            "$(registry "$classes\\$class\\shell\\Orlix.CheckMD5\\command")" "$open_command" || return 1
    done
}
check "the installer installs silently: shortcut, uninstall key, .md5 ProgID, both verbs" installed

# Two files and the check file that lists them, in a folder with a Chinese name.
folder="$drive_c/下载 文件"
mkdir -p "$folder"
printf 'one\n' >"$folder/第一个.txt"
printf 'two\n' >"$folder/second file.txt"
(cd "$folder" && md5sum -- *.txt >sums.md5)
opened() {
    wine "$work/package_probe.exe" 'C:\下载 文件\sums.md5' "待计算的文件总数:2"
}
check "a .md5 file opened as Explorer opens it shows its files in the window" opened

# The program at work without its window (a check reading its list from a pipe) holds its files:
# the uninstaller, run in place (_?=) so that its own status is seen rather than its copy's,
# stops, says so in its status and keeps its entry.
held() {
    mkfifo "$work/list"
    wine "$program" -c - <"$work/list" >/dev/null 2>&1 &
    local checking=$!
    # The list's writer: a process of its own, as Wine's background programs started meanwhile
    # would keep a descriptor of this shell's open, and the check would never see the list end.
    sleep 600 >"$work/list" &
    local writer=$!
    for _ in $(seq 1 150); do
        pgrep -f 'CheckMD5.exe -c -' >/dev/null && break
        sleep 0.2
    done
    local status=0
    wine "$install_dir\\uninstall.exe" /S "_?=$install_dir" || status=$?
    kill "$writer"
    wait "$checking"
    expect "the uninstaller's status" "$status" 2 || return 1
    [ -f "$(winepath -u "$program")" ] || { echo "no $program"; return 1; }
    [ -n "$(registry "$uninstall_key" UninstallString)" ] || { echo "no uninstall entry"; return 1; }
}
check "the uninstaller stops with status 2 while the program is in use without its window" held

uninstalled() {
    # With the window open, as a package manager may find it: the window is told to end.
    wine "$work/package_probe.exe" 'C:\下载 文件\sums.md5' "待计算的文件总数:2" --leave-open || return 1
    # The uninstaller copies itself away, starts that copy and returns: wait for the files to go.
    wine "$install_dir\\uninstall.exe" /S || return 1
    local folder
    folder=$(winepath -u "$install_dir")
    for _ in $(seq 1 150); do
        [ -e "$folder" ] || break
        sleep 0.2
    done
    wineserver --wait  # the registry is on disk once the server has gone
    [ ! -e "$folder" ] || { echo "left behind:"; find "$folder"; return 1; }
    [ ! -e "$shortcut" ] || { echo "left behind: $shortcut"; return 1; }
    ! grep -i -e checkmd5 -e orlix "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" || return 1
    for name in "${check_file_names[@]}"; do
        [[ $name == \*.* ]] || continue
        ! grep -iF "[Software\\\\Classes\\\\${name#\*}" "$WINEPREFIX/user.reg" || return 1
    done
}
check "the uninstaller, with the window open, ends it and leaves no file of ours and no key naming the program" uninstalled

[ $failures -eq 0 ]
