#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ferlidanti (Release, into build-release/) and runs the register.
#   bash scripts/run.sh              starts the desktop program when a display
#                                    is found, else runs the demonstration keys
#                                    below
#   bash scripts/run.sh ARGS...      runs `ferli keys ARGS...` instead
# Build messages go to stderr; stdout carries only what the register prints.
# scripts/test.sh builds into build/, so switching between the two rebuilds
# nothing. FERLI_BUILD_DIR names another Release build folder to use (CI
# passes the package's, which holds the same Release programs already).
set -euo pipefail

# The demonstration: the start, a number typed and dropped with Storno,
# function 102 asked for, and a wrong access code. --trace shows the display
# after every key.
DEMO_ARGS=(--trace '12.5' 'k' 'l102e' '12345e')

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${FERLI_BUILD_DIR:-build-release}

{
  bash scripts/install-deps.sh
  generator=()
  [[ -f "$build/CMakeCache.txt" ]] || generator=(-G Ninja)
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --target ferli
} >&2

ferli="$build/cli/ferli"
if [[ ! -x "$ferli" ]]; then
  echo "run: $ferli was not built" >&2
  exit 1
fi

# With a display and no arguments the desktop program starts instead.
if (($# == 0)) && [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] &&
  cmake --build "$build" --target ferlidanti >&2; then
  echo "+ $build/app/ferlidanti" >&2
  exec "$build/app/ferlidanti"
fi

if (($# > 0)); then
  args=("$@")
else
  args=("${DEMO_ARGS[@]}")
fi
{ printf '+ %s keys' "$ferli"; printf ' %q' "${args[@]}"; echo; } >&2
exec "$ferli" keys "${args[@]}"
