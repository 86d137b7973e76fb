#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serial transfers of the Windows program through wine's COM1 against the
# Linux `ferli register --pty`: wine's HKLM\Software\Wine\Ports key sets COM1
# to the register's pseudo-terminal, and the wine server is started afresh so
# that it takes the key. The same transfers run Linux to Linux, and the
# stored files must be the same bytes.
#   serial_via_com1.sh LINUX_FERLI WINE WINESERVER FERLI_EXE WORK_FOLDER
set -uo pipefail

linux=$1
wine=$2
wineserver=$3
exe=$4
work=$5
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
cd "$work" || exit 1
failures=0
clock=(--clock 2026-12-18T12:00:00)

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Points COM1 at device and restarts the wine server (quietly: it reports
# its objects when it ends).
com1_is() {
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$1" /f >/dev/null 2>&1 || return 1
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  "$wineserver" -p10 >/dev/null 2>&1
}

# Runs a register on a pseudo-terminal with the given options and the PC
# command against it: "linux" with the Linux program on the pty, "windows"
# with the Windows program on COM1. What the register reported goes to
# side/NAME.register, the PC's output to side/NAME.out and .err.
transfer() {
  local side=$1 name=$2
  shift 2
  local register=() pc=()
  while [[ $1 != -- ]]; do
    register+=("$1")
    shift
  done
  shift
  pc=("$@")
  "$linux" "${clock[@]}" register --pty "${register[@]}" | {
    read -r device
    if [[ $side == linux ]]; then
      (cd linux && timeout 60 "$linux" "${clock[@]}" "${pc[@]//@DEV@/$device}" >"$name.out" 2>"$name.err")
    else
      com1_is "$device" || echo "cannot set COM1" >&2
      (cd windows && timeout 60 "$wine" "$exe" "${clock[@]}" "${pc[@]//@DEV@/COM1}" >"$name.out" 2>"$name.err")
    fi
    echo $? >"$side/$name.status"
    cat >"$side/$name.register"
  }
}

"$linux" "${clock[@]}" keys --save fest.fer 'l102e58293e' 'ABIERe' '2.50e' '3e' 'e' '1e' '1e' 'PFANDe' '1e' '1e' \
  'l' 'AAe' >/dev/null || fail "no fest.fer"
cp fest.fer linux/ && cp fest.fer windows/
# The register's journal gets three single records of 03.03.2024 14:05:09
# (a sale of article 1 at 2.50 and what belongs to it), so that the readout
# is a dated, read-only .GOBD: the records at the journal (15448), their
# count, kept three times, in the system block (15030).
cp fest.fer kasse.fer
printf '\377\225\203\344\145\000\002\003\372\000\000\037\144\000\005' |
  dd of=kasse.fer bs=1 seek=15448 conv=notrunc status=none
printf '\003\000\003\000\003\000' | dd of=kasse.fer bs=1 seek=15030 conv=notrunc status=none

# Readout: both sides store the register's memory.
for side in linux windows; do
  mkdir -p "$side/łódź"
  transfer "$side" readout --load kasse.fer -- readout --device @DEV@ --folder łódź
done
# Programming with verification: the register starts cleared, is programmed
# from fest.fer and read back; it saves what it was programmed with.
for side in linux windows; do
  transfer "$side" program --save "$PWD/$side/programmed.fer" --transfers 2 -- program --device @DEV@ --verify fest.fer
done

for name in readout program; do
  for side in linux windows; do
    [[ $(cat "$side/$name.status") == 0 ]] || fail "$side $name: exit $(cat "$side/$name.status"): $(cat "$side/$name.err")"
  done
  # Both reports name the side's own folder and line (a pty, COM1).
  cmp -s <(sed "s|$PWD/linux/|SIDE/|" linux/$name.register) <(sed "s|$PWD/windows/|SIDE/|" windows/$name.register) ||
    fail "$name: the register saw other transfers"
  cmp -s <(sed 's|/dev/pts/[0-9]*|DEV|' linux/$name.out) <(sed 's|COM1|DEV|' windows/$name.out) ||
    fail "$name: other output"
done
stored=$(cd linux/łódź && ls)
[[ -n "$stored" ]] || fail "the Linux readout stored nothing"
[[ $stored == *_20240303_140509_20240303_140509_12345.GOBD* ]] || fail "no dated readout: $stored"
for file in $stored; do
  cmp -s "linux/łódź/$file" "windows/łódź/$file" || fail "readout: $file differs"
  # The .GOBD is read-only on both sides (wine keeps the attribute as the
  # file's permission bits).
  [[ $(stat -c %A "linux/łódź/$file") == $(stat -c %A "windows/łódź/$file") ]] ||
    fail "readout: $file is $(stat -c %A "windows/łódź/$file"), not $(stat -c %A "linux/łódź/$file")"
done
[[ $(cd windows/łódź && ls) == "$stored" ]] || fail "readout: other files: $(cd windows/łódź && ls | tr '\n' ' ')"
cmp -s linux/programmed.fer windows/programmed.fer || fail "program: the register was programmed differently"
cmp -s linux/fest.tst windows/fest.tst || fail "program: other macro"

if ((failures > 0)); then
  echo "$failures serial check(s) failed; the outputs are in $work"
  exit 1
fi
echo "readout and programming with --verify through COM1 gave the Linux bytes ($(echo $stored | tr '\n' ' '))"
