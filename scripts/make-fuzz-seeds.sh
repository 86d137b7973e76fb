#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the seed inputs of the fuzz targets in fuzz/corpus/<target>/: small
# valid files of each kind, made by `ferli` itself. Run it again when a file
# format changes, and commit what it writes.
#   bash scripts/make-fuzz-seeds.sh [FERLI]   FERLI: the ferli to use
#                                             (default: build-release/cli/ferli, built when missing)
#
# fuzz_macro             the programming macro in fuzz/corpus/fuzz_macro/programming.tst
#                        (kept by hand) and the macro ferli writes from its data
# fuzz_programming_file  that register's programming data saved, and a cleared register's
# fuzz_readout           both registers read out over a pseudo-terminal and stored
# fuzz_evaluation        the same readouts, as memories to evaluate
# fuzz_power_up          key counts and keys in front of those memories
# fuzz_settings          a settings file with every key
# fuzz_manifest          the manifests of those readouts' folders
# fuzz_table             the article tables of both registers, as `ferli table export` writes them
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
corpus=fuzz/corpus
clock=2026-12-18T12:00:00

ferli=${1:-build-release/cli/ferli}
if [[ ! -x "$ferli" && $# -eq 0 ]]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
  cmake --build build-release --target ferli >&2
fi
if [[ ! -x "$ferli" ]]; then
  echo "make-fuzz-seeds: $ferli is no program" >&2
  exit 1
fi

tmp=$(mktemp -d)
register=
cleanup() {
  [[ -n "$register" ]] && kill "$register" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$corpus"/{fuzz_macro,fuzz_programming_file,fuzz_readout,fuzz_evaluation,fuzz_power_up,fuzz_settings,fuzz_table,fuzz_manifest}

# Programming data: a programmed register and a cleared one.
"$ferli" --clock "$clock" keys --load "$corpus/fuzz_macro/programming.tst" --save "$tmp/fest.fer" >/dev/null
"$ferli" --clock "$clock" keys --save "$tmp/leer.fer" >/dev/null
cp "$tmp/fest.fer" "$tmp/leer.fer" "$corpus/fuzz_programming_file/"
"$ferli" --clock "$clock" macro -o "$corpus/fuzz_macro/fest.tst" "$tmp/fest.fer"

# Article tables: both registers' tables as exported.
"$ferli" table export -o "$corpus/fuzz_table/fest.tsv" "$tmp/fest.fer"
"$ferli" table export -o "$corpus/fuzz_table/leer.tsv" "$tmp/leer.fer"

# Readouts: each register on a pseudo-terminal, read out and stored.
for name in fest leer; do
  mkdir "$tmp/$name"
  "$ferli" --clock "$clock" register --pty --load "$tmp/$name.fer" >"$tmp/$name.line" &
  register=$!
  for _ in $(seq 50); do
    [[ -s "$tmp/$name.line" ]] && break
    sleep 0.1
  done
  "$ferli" --clock "$clock" readout --device "$(head -n 1 "$tmp/$name.line")" --folder "$tmp/$name" >/dev/null 2>&1
  wait "$register" || true
  register=
  stored=$(find "$tmp/$name" -type f ! -name '*.csv' ! -name SHA256SUMS | head -n 1)
  if [[ -z "$stored" ]]; then
    echo "make-fuzz-seeds: the readout of $name.fer stored nothing" >&2
    exit 1
  fi
  cp "$stored" "$corpus/fuzz_readout/$name.readout"
  cp "$stored" "$corpus/fuzz_evaluation/$name.readout"
  cp "$tmp/$name/SHA256SUMS" "$corpus/fuzz_manifest/$name.sha256sums"
done

# Power-up: two bytes key count (low byte first), the keys, then the memory.
# 0xFE presents the operator key given by the next byte.
power_up() {
  local out=$1 keys=$2 memory=$3 count=${#2}
  {
    printf "\\x$(printf %02x $((count & 255)))\\x$(printf %02x $((count >> 8)))"
    printf '%b' "$keys"
    cat "$memory"
  } >"$corpus/fuzz_power_up/$out"
}
power_up start-programmed "" "$tmp/fest.fer"
power_up sale "\\xfe\\x01AAAe3Bkl" "$tmp/fest.fer"
power_up pin-functions "l102e58293eeeel115e58293e" "$tmp/fest.fer"
power_up cleared "12.5kl102e12345e" "$tmp/leer.fer"

# Settings: every key the program knows.
cat >"$corpus/fuzz_settings/every-key.ini" <<'INI'
ZENTRIEREN=JA
LOESCHE_FER=NEIN
LOESCHE_TST=NEIN
LOESCHE_CSV=NEIN
DRUCKEN_IN_DATEI=JA
RESTAURIEREN=NEIN
GOBD_PFAD=/home/kasse/archiv/
COM1=/dev/ttyS0
COM2=/dev/ttyUSB0
COM3=
COM4=
VERM_TEXT_1=Danke, bis bald
VERM_TEXT_2=Preis in EUR
VERM_TEXT_3=
INI
printf 'GOBD_PFAD=archiv\r\nCOM1=/dev/ttyACM0\r\n' >"$corpus/fuzz_settings/short-crlf.ini"

for folder in "$corpus"/*/; do
  echo "$folder: $(find "$folder" -type f | wc -l) seed(s)"
done
