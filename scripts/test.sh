#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ferlidanti with its tests (RelWithDebInfo, into build/) and runs
# every test. Exits non-zero when anything fails. scripts/run.sh builds into
# build-release/, so switching between the two rebuilds nothing.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/install-deps.sh

generator=()
[[ -f "$build/CMakeCache.txt" ]] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERLI_TESTS=ON
cmake --build "$build"

# Desktop tests run without a display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
