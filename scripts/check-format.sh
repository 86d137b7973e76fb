#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ source of the tree is laid out as .clang-format says,
# with clang-format 14 (other versions lay out some lines differently).
#   bash scripts/check-format.sh          lists what differs; exit 1 if anything does
#   bash scripts/check-format.sh --fix    formats the differing files in place
# Tables that read better in their own columns stand between
# "// clang-format off" and "// clang-format on".
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  *)
    echo "usage: bash scripts/check-format.sh [--fix]" >&2
    exit 2
    ;;
esac

format=$(command -v clang-format-14 || true)
if [[ -z "$format" ]]; then
  echo "check-format: clang-format-14 is missing (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r file; do files+=("$file"); done < <(git ls-files -- '*.cpp' '*.h')
else
  while IFS= read -r file; do files+=("$file"); done < <(find . -path './build*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
differing=()
for file in "${files[@]}"; do
  if ! "$format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - >"$report" 2>&1; then
    differing+=("$file")
    if $fix; then
      "$format" --style=file -i "$file"
    else
      cat "$report"
    fi
  fi
done

if ((${#differing[@]} == 0)); then
  echo "check-format: ${#files[@]} files, all formatted"
  exit 0
fi
if $fix; then
  echo "check-format: formatted ${#differing[@]} of ${#files[@]} files"
  exit 0
fi
echo "check-format: ${#differing[@]} of ${#files[@]} files differ; 'bash scripts/check-format.sh --fix' formats them" >&2
exit 1
