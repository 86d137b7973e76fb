#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the same ferli commands with the Linux program and with the Windows
# program under wine, each in its own folder, and compares stdout, the exit
# status, the messages on stderr and every file written, byte for byte. Then the paths Windows
# spells differently: a save over an existing file, a folder given with
# "\", a name with "łódź".
#   compare_with_linux.sh LINUX_FERLI WINE FERLI_EXE WORK_FOLDER
set -uo pipefail

linux=$1
wine=$2
exe=$3
work=$4
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
failures=0
clock=(--clock 2026-12-18T12:00:00)
beer=('l102e58293e' 'ABIERe' '2.50e' '3e' 'e' '1e' '1e' 'PFANDe' '1e' '1e' 'l' 'AAe')

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Both programs, same arguments, in their folders; stdout and status kept.
# A case whose name ends in _stdin reads its side's fest.tsv on stdin.
both() {
  local name=$1 input=/dev/null
  shift
  [[ $name == *_stdin ]] && input=fest.tsv
  (cd "$work/linux" && "$linux" "$@" <"$input" >"$name.out" 2>"$name.err"; echo $? >"$name.status")
  (cd "$work/windows" && "$wine" "$exe" "$@" <"$input" >"$name.out" 2>"$name.err"; echo $? >"$name.status")
}

# Every file of the two folders, names and bytes.
same_folders() {
  local what=$1
  local names_linux names_windows
  names_linux=$(cd "$work/linux" && find . -type f | LC_ALL=C sort)
  names_windows=$(cd "$work/windows" && find . -type f | LC_ALL=C sort)
  if [[ "$names_linux" != "$names_windows" ]]; then
    fail "$what: other files: $(diff <(echo "$names_linux") <(echo "$names_windows") | tr '\n' ' ')"
    return
  fi
  while IFS= read -r file; do
    cmp -s "$work/linux/$file" "$work/windows/$file" || fail "$what: $file differs"
  done <<<"$names_linux"
}

# A settings file as the desktop program writes it (CR LF line ends).
for side in linux windows; do printf 'LOESCHE_CSV=JA\r\nVERM_TEXT_1=Sommerfest\r\n' >"$work/$side/kasse.ini"; done

# One case per line: a name and the arguments after the common options.
cases=(
  "settings|--settings|kasse.ini|${clock[*]}|keys|--save|ohne_csv.fer|${beer[*]}"
  "version|--version"
  "keys_save|${clock[*]}|keys|--save|fest.fer|${beer[*]}"
  "keys_save_again|${clock[*]}|keys|--save|fest.fer|${beer[*]}|AAe"
  "keys_load_trace|${clock[*]}|keys|--load|fest.fer|--trace|AAe|l"
  "evaluate|${clock[*]}|evaluate|fest.fer"
  "evaluate_stdout|${clock[*]}|evaluate|-o|-|fest.fer"
  "table_export|${clock[*]}|table|export|-o|fest.tsv|fest.fer"
  "table_apply|${clock[*]}|table|apply|--save|neu.fer|fest.tsv|fest.fer"
  "table_apply_stdin|${clock[*]}|table|apply|--save|neu2.fer|-|fest.fer"
  "macro|${clock[*]}|macro|fest.fer"
  "keys_load_macro|${clock[*]}|keys|--load|fest.tst|l"
  "festival|festival|--out|fest2|--registers|2|--seed|3"
  "report_text|report|fest2"
  "report_csv|report|--format|csv|-o|-|fest2"
  "verify_festival|verify|fest2"
  "bad_usage|keys|--nonsense"
  "missing_file|${clock[*]}|keys|--load|fehlt.fer"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  name=${fields[0]}
  args=()
  for field in "${fields[@]:1}"; do
    # A field with blanks is several arguments (the clock, the key list).
    read -r -a words <<<"$field"
    args+=("${words[@]}")
  done
  both "$name" "${args[@]}"
  same_folders "$name"
done

# A path with "\" as its separator: the folder and the evaluation beside the
# file are found by it (on Linux the same path with "/").
mkdir -p "$work/linux/sub.d" "$work/windows/sub.d"
(cd "$work/linux" && "$linux" "${clock[@]}" keys --save sub.d/fest "${beer[@]}" >/dev/null 2>&1)
(cd "$work/windows" && "$wine" "$exe" "${clock[@]}" keys --save 'sub.d\fest' "${beer[@]}" >/dev/null 2>&1) ||
  fail "save to sub.d\\fest"
same_folders "backslash"
[[ -f "$work/windows/sub.d/fest.csv" ]] || fail "no sub.d/fest.csv beside sub.d\\fest"

# A name with letters outside ASCII, in a folder with such a name, loaded back.
for side in linux windows; do mkdir -p "$work/$side/łódź"; done
(cd "$work/linux" && "$linux" "${clock[@]}" keys --save łódź/łódź.fer "${beer[@]}" >/dev/null 2>&1 &&
  "$linux" "${clock[@]}" keys --load łódź/łódź.fer AAe >utf8.out 2>&1)
(cd "$work/windows" && "$wine" "$exe" "${clock[@]}" keys --save 'łódź\łódź.fer' "${beer[@]}" >/dev/null 2>&1 &&
  "$wine" "$exe" "${clock[@]}" keys --load 'łódź\łódź.fer' AAe >utf8.out 2>&1) || fail "save and load łódź.fer"
same_folders "utf8"
[[ -f "$work/windows/łódź/łódź.csv" ]] || fail "no łódź/łódź.csv"

if ((failures > 0)); then
  echo "$failures comparison(s) failed; the outputs are in $work"
  exit 1
fi
echo "the Windows program under wine wrote the same bytes as the Linux program"
