#!/usr/bin/env bash
# Builds Ferlidanti (Release, into build/) and runs the console register.
#   bash scripts/run.sh              runs the demonstration keys below
#   bash scripts/run.sh ARGS...      runs `ferli keys ARGS...` instead
# Build messages go to stderr; stdout carries only what the register prints.
set -euo pipefail

# Keys fed to the register when no arguments are given.
DEMO_KEYS='l102e'

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build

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

if (($# > 0)); then
  args=("$@")
else
  args=("$DEMO_KEYS")
fi
{ printf '+ %s keys' "$ferli"; printf ' %q' "${args[@]}"; echo; } >&2
exec "$ferli" keys "${args[@]}"
