#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building and testing Ferlidanti needs.
# Does nothing when every package is already installed; safe to run again.
set -euo pipefail

# One package per line.
PACKAGES=(
  build-essential
  g++
  cmake
  ninja-build
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  clang-14
  clang-format-14
  libclang-rt-14-dev
  qt6-base-dev
  libssl-dev
  libxlsxwriter-dev
  libcairo2-dev
  fonts-dejavu-core
  python3-openpyxl
  poppler-utils
  xvfb
  xauth
  dpkg-dev
  file
  librsvg2-bin
  desktop-file-utils
  appstream
  shared-mime-info
  man-db
  qt6-translations-l10n
  lintian
)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: not a Debian system (no dpkg-query/apt-get)." >&2
  echo "install-deps: install these yourself: ${PACKAGES[*]}" >&2
  exit 0
fi

# One dpkg-query for all packages; unknown names are simply not listed.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [[ "$status" == "installed" ]]; then installed["${name%%:*}"]=1; fi
done < <(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)

missing=()
for pkg in "${PACKAGES[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#PACKAGES[@]} packages are installed."
  exit 0
fi

echo "install-deps: installing ${missing[*]}"

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

# dpkg's lock is waited for by apt itself (DPkg::Lock::Timeout); the locks
# of the package lists and the download cache are not, and apt gives up at
# once (exit 100) while another apt, such as an automatic update, holds
# them. Such a run is repeated until the lock is free, at most
# APT_LOCK_WAIT seconds in all.
lock_wait=${APT_LOCK_WAIT:-300}
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q
  -o DPkg::Lock::Timeout="$lock_wait")

apt_waiting() {
  local log waited=0 status
  log=$(mktemp)
  while :; do
    status=0
    "${apt[@]}" "$@" </dev/null 2>"$log" || status=$?
    cat "$log" >&2
    if ((status == 0)) || ! grep -q 'Could not get lock' "$log"; then
      rm -f "$log"
      return "$status"
    fi
    if ((waited >= lock_wait)); then
      echo "install-deps: another apt still holds its lock after ${waited} s; try again later." >&2
      rm -f "$log"
      return "$status"
    fi
    echo "install-deps: another apt holds its lock; waiting (${waited} s of ${lock_wait} s)." >&2
    sleep 2
    waited=$((waited + 2))
  done
}

apt_waiting update
apt_waiting install --no-install-recommends "${missing[@]}"
echo "install-deps: done."
