#!/usr/bin/env bash
# Makes what reaches users, into dist/: the Debian package (amd64), the Windows installer and the
# portable zip for Windows. Installs what it needs, builds into build/package-linux and
# build/package-windows (tests and benchmarks left out), and redoes only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package

if [ ! -f build/package-linux/build.ninja ]; then
  # Debian's flags, as a Debian package's build passes them, with every hardening feature.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B build/package-linux -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DCHECKMD5_TESTS=OFF -DCHECKMD5_BENCHMARKS=OFF
fi
if [ ! -f build/package-windows/build.ninja ]; then
  cmake -S . -B build/package-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCHECKMD5_TESTS=OFF -DCHECKMD5_BENCHMARKS=OFF
fi
cmake --build build/package-linux --target deb
cmake --build build/package-windows --target windows_packages

# dist/ holds this version's packages, and nothing else.
mkdir -p dist
mapfile -t packages < <(cat build/package-linux/packages.txt build/package-windows/packages.txt)
for package in "${packages[@]}"; do
  cmp -s "$package" "dist/${package##*/}" || cp "$package" dist/
done
for file in dist/*; do
  printf '%s\n' "${packages[@]##*/}" | grep -qxF "${file##*/}" || rm -f "$file"
done
ls -l --block-size=K dist/
