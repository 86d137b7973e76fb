#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the bash completion of ferli against the program's own help and
# against a scratch folder of files and devices.
#   check_completion.sh COMPLETION FERLI SCRATCH
set -euo pipefail

completion=$1
ferli=$2
scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/files/sub" "$scratch/dev/serial/by-id"
# shellcheck source=/dev/null
source "$completion"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Completes the words given (the last is the one being typed, as bash splits
# them: "--load=x" is "--load" "=" "x") and prints the offers sorted, one a
# line.
offers() {
  COMP_WORDS=(ferli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _ferli 2>/dev/null
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@" | tr '\n' ' ')
  got=${got% }
  [[ $got == "$want" ]] || fail "ferli $* <TAB>: offered \"$got\", expected \"$want\""
}

# The commands are those that ferli --help lists.
listed=$("$ferli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}' | sort | tr '\n' ' ')
expect "${listed% }" ""
expect "--clock --help --settings --version -h" -
expect "keys" k

# Each command offers the options its help names, and the common ones.
for command in ${listed% }; do
  named=$({
    "$ferli" "$command" --help | grep -oE '(^|[][ (|])--?[a-z][a-z-]*' | sed 's/^[][ (|]//'
    printf '%s\n' --settings --clock --help -h
  } | sort -u | tr '\n' ' ')
  expect "${named% }" "$command" -
done
# Also after the common options, with values after "=" and a clock that bash
# splits at its colons.
expect "--load" --settings = x.ini --clock 2026-12-18T12 : 00 : 00 keys --trace --l
expect "--clock --help --journal --key-file --load --save --settings --trace" --clock = 2026-12-18T12 : 00 : 00 keys --load = a.fer --

cd "$scratch/files"
touch a.fer b.GOBD c.tst d.txt e.ini f.gobd
expect "a.fer b.GOBD c.tst sub" evaluate ""
expect "a.fer b.GOBD c.tst sub" macro -o out.tst ""
expect "a.fer b.GOBD c.tst sub" --clock 2026-12-18T12:00:00 program --device /dev/ttyS0 ""
expect "c.tst sub" send ""
expect "apply export" table ""
expect "a.fer b.GOBD c.tst sub" table export -o x.tsv ""
expect "d.txt sub" table apply ""
expect "a.fer b.GOBD c.tst sub" keys --load ""
expect "a.fer sub" keys --save = ""
expect "a.fer" keys --save = a
expect "e.ini sub" --settings ""
expect "sub" readout --folder ""
expect "a.fer b.GOBD c.tst d.txt e.ini f.gobd sub" keys --key-file ""
expect "" keys --trace ""

# Serial devices: the stable names, the adapters and the ports, nothing else.
dev="$scratch/dev"
touch "$dev/serial/by-id/usb-FTDI_Serial-if00-port0" "$dev/ttyUSB0" "$dev/ttyACM0" "$dev/ttyS0" \
  "$dev/null" "$dev/sda"
_ferli_dev=$dev
# The order matters here: the stable names first.
got=$(COMP_WORDS=(ferli readout --device "") COMP_CWORD=3 && _ferli 2>/dev/null && printf '%s ' "${COMPREPLY[@]}")
want="$dev/serial/by-id/usb-FTDI_Serial-if00-port0 $dev/ttyUSB0 $dev/ttyACM0 $dev/ttyS0 "
[[ $got == "$want" ]] || fail "readout --device <TAB>: offered \"$got\", expected \"$want\""
expect "$dev/ttyUSB0" send --device "$dev/ttyU"
expect "$dev/ttyS0" register --device = "$dev/ttyS"

if ((failures > 0)); then
  echo "$failures completion check(s) failed" >&2
  exit 1
fi
echo "completion checks passed"
