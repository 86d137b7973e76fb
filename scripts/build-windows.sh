#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the console tool for 64-bit Windows with MinGW-w64 into
# build-windows/cli/ferli.exe (statically linked: no MinGW DLLs beside it)
# and runs its tests under wine: the platform layer's unit tests, the same
# commands as the Linux ferli with byte-for-byte comparisons, and serial
# transfers through wine's COM1 against the Linux `ferli register --pty`.
# Installs the cross compiler, wine and GoogleTest's sources when missing.
#   bash scripts/build-windows.sh            build and test
#   FERLI_LINUX=path/to/ferli bash ...       compare with that Linux ferli
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
((jobs <= 6)) || jobs=6

PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build)
missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$pkg")
done
if ((${#missing[@]} > 0)); then
  echo "build-windows: installing ${missing[*]}"
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
  "${apt[@]}" update </dev/null
  "${apt[@]}" install --no-install-recommends "${missing[@]}" </dev/null
fi

wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=$(command -v wine64 || command -v wine)
echo "build-windows: $(x86_64-w64-mingw32-g++-posix --version | head -n 1), $("$wine" --version)"

# A wine prefix of this build's own, made once (without the .NET and HTML
# runtimes, which a console program does not need).
export WINEPREFIX=$root/build-windows/wine
# Wine turns the Unix command line and file names into Windows' wide
# characters by the locale's character set: UTF-8, as the tests' "łódź".
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  "$wine" cmd /c exit >/dev/null 2>&1 || true
  "$(dirname "$wine")/wineserver" -w
fi

# The Linux program the Windows one is compared with and that plays the
# register: given, or built here without tests.
linux=${FERLI_LINUX:-}
if [[ -z "$linux" ]]; then
  cmake -S . -B build-windows/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERLI_TESTS=OFF -DFERLI_BENCH=OFF -DFERLI_DESKTOP=OFF >/dev/null
  ninja -C build-windows/linux -j "$jobs" ferli
  linux=$root/build-windows/linux/cli/ferli
fi

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERLI_TESTS=OFF -DFERLI_BENCH=OFF -DFERLI_DESKTOP=OFF \
  -DFERLI_LINUX_PROGRAM="$linux" >/dev/null
ninja -C build-windows -j "$jobs"

# Only system DLLs: the C++ runtime and the threads are linked in.
dlls=$(x86_64-w64-mingw32-objdump -p build-windows/cli/ferli.exe | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
echo "build-windows: ferli.exe imports $dlls"
if grep -qiE 'libstdc|libgcc|libwinpthread' <<<"$dlls"; then
  echo "build-windows: ferli.exe needs MinGW DLLs" >&2
  exit 1
fi

ctest --test-dir build-windows --output-on-failure --no-tests=error
