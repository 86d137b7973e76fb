#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the examples of the README's section on `ferli` as a user types them,
# one after the other in one scratch folder, with `ferli` on the PATH. A
# "text" block right after an example is the end of what it prints.
# Usage: readme_examples.sh FERLI README SCRATCH
set -u
ferli=$(realpath "$1") readme=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch/.blocks" || exit 1
export PATH="$(dirname "$ferli"):$PATH"

# Splits the section into numbered files: N.sh for an example, N.text for
# the output that follows it.
awk -v out="$scratch/.blocks" '
  /^## / { inside = ($0 ~ /^## Using `ferli`/) }
  !inside { next }
  /^```(sh|text)$/ && !fence { fence = substr($0, 4); n++; file = sprintf("%s/%03d.%s", out, n, fence); printf "" > file; next }
  /^```$/ && fence { fence = ""; close(file); next }
  fence { print >> file }
' "$readme" || exit 1
ls "$scratch"/.blocks/*.sh >/dev/null 2>&1 || { echo "no examples found in $readme"; exit 1; }

failed=0
cd "$scratch" || exit 1
for example in .blocks/*.sh; do
  # Each example runs in a process group of its own, so that whatever it
  # leaves running in the background ends with it. Every wait of a transfer
  # is bounded; the timeout only guards the test.
  setsid timeout 120 bash -e -o pipefail "$example" >.stdout 2>.stderr &
  group=$!
  wait $group
  code=$?
  kill -- -$group 2>/dev/null
  output=$(cat .stdout)
  if [ $code -ne 0 ]; then
    echo "example failed with exit $code:"; cat "$example"; cat .stderr
    failed=1
    continue
  fi
  expected=".blocks/$(printf '%03d' $((10#$(basename "$example" .sh) + 1))).text"
  if [ -f "$expected" ]; then
    lines=$(wc -l < "$expected")
    got=$(printf '%s\n' "$output" | tail -n "$lines" | sed 's/[[:space:]]*$//')
    if [ "$got" != "$(sed 's/[[:space:]]*$//' "$expected")" ]; then
      echo "example printed otherwise than the README says:"; cat "$example"
      echo "--- expected"; cat "$expected"; echo "--- got"; printf '%s\n' "$got"
      failed=1
    fi
  fi
done
exit $failed
