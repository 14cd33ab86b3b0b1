#!/usr/bin/env bash
# Installs the Debian packages the build needs, and nothing when they are all there already.
#   scripts/deps.sh build   compiler, CMake, Ninja, pkg-config, Qt 6 Widgets, libxcb (to test the
#                           display), liburing (io_uring), xxHash's header, a CJK font
#   scripts/deps.sh test    the above, plus GoogleTest, Google Benchmark, OpenSSL, zlib and the
#                           digests' reference tools, and for the Windows build MinGW-w64,
#                           GoogleTest's sources, Wine and a virtual X display to run its tests,
#                           what the packages are made and checked with (the package set), and
#                           clang with libFuzzer for the fuzz targets, gettext (to check the
#                           translators' files)
#   scripts/deps.sh screenshot   the first, plus a virtual X display, xdotool and ImageMagick, and
#                                MinGW-w64 and Wine for the Windows window's picture
#   scripts/deps.sh package      the first, plus MinGW-w64 and what makes and checks the packages:
#                                dpkg-dev (dpkg-shlibdeps), lintian, AppStream's validator,
#                                desktop-file-utils, NSIS
#   scripts/deps.sh artwork      ImageMagick, rsvg-convert and the fonts make-artwork.sh draws with
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config liburing-dev qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev fonts-wqy-microhei
          qt6-translations-l10n libxxhash-dev)
packaging=(g++-mingw-w64-x86-64-posix dpkg-dev lintian appstream desktop-file-utils nsis)
case "${1:-build}" in
  test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev zlib1g-dev rhash b3sum
                   xxhash g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb locales
                   clang-14 libclang-rt-14-dev gettext "${packaging[@]}") ;;
  package) packages+=("${packaging[@]}") ;;
  artwork) packages=(imagemagick librsvg2-bin fonts-dejavu-core fonts-wqy-microhei) ;;
  screenshot) packages+=(xvfb xdotool imagemagick g++-mingw-w64-x86-64-posix wine wine64 locales) ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
