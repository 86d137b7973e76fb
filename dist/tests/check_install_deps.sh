#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/install-deps.sh against a stand-in apt-get that reports the
# lock of the package lists held, and checks that the script waits for it,
# within its bound, and gives up at once on any other failure.
#   check_install_deps.sh INSTALL_DEPS SCRATCH
set -euo pipefail

script=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"

# No package counts as installed; the user is root.
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$scratch/bin/id"
# Each call is logged; "update" fails as a held lock makes apt fail while
# the file "locked" holds a number above 0 (counted down by each call), or
# for ever with "forever"; FAIL_OTHERWISE makes it fail another way.
cat >"$scratch/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
dir=$(dirname "$0")
for arg; do case $arg in update | install) echo "$arg" >>"$dir/calls" ;; esac; done
if [[ " $* " == *" update "* ]]; then
  if [[ -n ${FAIL_OTHERWISE:-} ]]; then
    echo "E: The repository 'http://deb.example stable Release' does not have a Release file." >&2
    exit 100
  fi
  left=$(cat "$dir/locked")
  if [[ $left == forever || $left -gt 0 ]]; then
    [[ $left == forever ]] || echo $((left - 1)) >"$dir/locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
  fi
fi
exit 0
FAKE
chmod +x "$scratch/bin/"*

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run LOCKED WAIT [ENV...]: the exit status, the calls made, stderr.
run() {
  local locked=$1 wait=$2
  shift 2
  echo "$locked" >"$scratch/bin/locked"
  rm -f "$scratch/bin/calls"
  status=0
  env PATH="$scratch/bin:$PATH" APT_LOCK_WAIT="$wait" "$@" bash "$script" >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  calls=$(tr '\n' ' ' <"$scratch/bin/calls" 2>/dev/null || true)
}

run 1 30
[[ $status == 0 ]] || fail "a lock held for one try: exit $status, expected 0: $(cat "$scratch/err")"
[[ $calls == "update update install " ]] || fail "a lock held for one try: calls \"$calls\""
grep -q "another apt holds its lock; waiting" "$scratch/err" || fail "the wait is not said: $(cat "$scratch/err")"

run forever 2
[[ $status == 100 ]] || fail "a lock held for ever: exit $status, expected 100"
[[ $calls == "update update " ]] || fail "a lock held for ever, 2 s allowed: calls \"$calls\""
grep -q "still holds its lock after 2 s" "$scratch/err" || fail "giving up is not said: $(cat "$scratch/err")"

run 0 30 FAIL_OTHERWISE=1
[[ $status == 100 && $calls == "update " ]] || fail "another failure: exit $status, calls \"$calls\""

((failures == 0)) || exit 1
echo "install-deps waits for the package lists' lock"
