#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what arrived: the
# programs run from there, the desktop entry, metainfo and file types agree
# with each other and pass their validators, the manuals render cleanly and
# name every command and option.
#   check_install.sh BUILD SCRATCH APP_ID DESKTOP(0|1) PNG_ICONS(ON|OFF) "SIZES" VERSION
#                    HARDENED(ON|OFF) FORTIFIED(ON|OFF)
# A validator that is not installed is reported and its check left out.
set -euo pipefail

build=$1
scratch=$2
app_id=$3
desktop=$4
pngs=$5
read -r -a sizes <<<"$6"
version=$7
hardened=$8
fortified=$9

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
have() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "note: $1 is not installed; its check is left out"
  return 1
}

rm -rf "$scratch"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch.log" 2>&1 || {
  cat "$scratch.log" >&2
  fail "cmake --install failed"
  exit 1
}
share="$prefix/share"

expected=(
  bin/ferli
  share/man/man1/ferli.1.gz
  share/bash-completion/completions/ferli
  share/doc/ferlidanti/LICENSE
  share/doc/ferlidanti/README.md
  share/doc/ferlidanti/copyright
  share/doc/ferlidanti/changelog.Debian.gz
  share/lintian/overrides/ferlidanti
)
if ((desktop)); then
  expected+=(
    bin/ferlidanti
    share/man/man1/ferlidanti.1.gz
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/mime/packages/ferlidanti.xml
    share/icons/hicolor/scalable/apps/ferlidanti.svg
  )
  if [[ $pngs == ON ]]; then
    for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/ferlidanti.png"); done
  fi
  # The window's festival writers, in the program's own folder of the
  # library folder (lib or lib/<multiarch>).
  module=$(cd "$prefix" && find lib* -path '*/ferlidanti/ferlidanti_summary.so' 2>/dev/null | head -n 1)
  [[ -n $module ]] || fail "not installed: the festival writers' module lib*/ferlidanti/ferlidanti_summary.so"
  [[ -z $module ]] || expected+=("$module")
fi
for file in "${expected[@]}"; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
# Nothing else: no test program, no other library, no header.
while IFS= read -r file; do
  found=false
  for want in "${expected[@]}"; do [[ $file == "$want" ]] && found=true; done
  $found || fail "installed but not expected: $file"
done < <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)

# The programs are hardened as Debian's are (stack protector, the checked
# buffer functions where the build is optimised and not sanitized, every
# relocation resolved at start) and carry no compiler identification.
if [[ $hardened == ON ]] && have readelf; then
  programs=("$prefix/bin/ferli")
  ((desktop)) && programs+=("$prefix/bin/ferlidanti")
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    readelf -d "$program" | grep -q 'BIND_NOW' || fail "$name is not linked with -z now"
    # The window's start loads no writer of the festival summary and no
    # libcrypto: they come with their first use.
    if [[ $name == ferlidanti ]] && readelf -d "$program" | grep -qE 'NEEDED.*(xlsxwriter|cairo|crypto)'; then
      fail "ferlidanti needs the festival writers' libraries or libcrypto at start"
    fi
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    if [[ $fortified == ON ]]; then
      grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "$name calls no checked buffer function (_FORTIFY_SOURCE)"
    fi
  done
fi
if have readelf; then
  for program in "$prefix"/bin/* ${module:+"$prefix/$module"}; do
    ! readelf -S -W "$program" | grep -q '\.comment' || fail "$(basename "$program") keeps a .comment section"
  done
fi

# The programs run from the prefix.
out=$("$prefix/bin/ferli" --version) || fail "installed ferli --version failed"
[[ $out == "ferli $version" ]] || fail "installed ferli --version printed \"$out\""
# ferli --help names the settings path of a ferlidanti beside it: the
# prefix's bin/ is writable here, so beside the program.
out=$(XDG_CONFIG_HOME=/nowhere "$prefix/bin/ferli" --help)
grep -qxF "  $prefix/bin/ferlidanti.ini" <<<"$out" || fail "ferli --help does not name $prefix/bin/ferlidanti.ini:
$out"
if (($(id -u) != 0)); then
  chmod a-w "$prefix/bin"
  out=$(XDG_CONFIG_HOME=/cfg "$prefix/bin/ferli" --help)
  chmod u+w "$prefix/bin"
  grep -qxF "  /cfg/ferlidanti/ferlidanti.ini" <<<"$out" ||
    fail "ferli --help in a folder the user cannot write does not name the config folder:
$out"
fi
if ((desktop)); then
  out=$("$prefix/bin/ferlidanti" --version 2>&1) || fail "installed ferlidanti --version failed: $out"
  [[ $out == *"$version"* ]] || fail "installed ferlidanti --version printed \"$out\""
fi

# The manuals render without a warning and name every command and option
# that the programs' help texts list.
manual_text() {
  local page=$1
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=100 man --warnings -l -Tutf8 "$page" 2>"$scratch/man.err" | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g'
  else
    zcat "$page" | groff -t -man -ww -Tutf8 -P-cbou 2>"$scratch/man.err"
  fi
  if [[ -s "$scratch/man.err" ]]; then
    fail "$(basename "$page") renders with warnings: $(cat "$scratch/man.err")"
  fi
}
help_options() {
  "$@" --help | grep -oE '(^|[][ (|])--?[a-z][a-z-]*' | sed 's/^[][ (|]//' | sort -u
}
text=$(manual_text "$share/man/man1/ferli.1.gz")
names=$(
  "$prefix/bin/ferli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}'
  help_options "$prefix/bin/ferli"
  for command in $("$prefix/bin/ferli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}'); do
    help_options "$prefix/bin/ferli" "$command"
  done
)
for name in $(sort -u <<<"$names"); do
  grep -qwe "$name" <<<"$text" || fail "man ferli does not mention $name"
done
if ((desktop)); then
  text=$(manual_text "$share/man/man1/ferlidanti.1.gz")
  for name in $(help_options "$prefix/bin/ferlidanti"); do
    grep -qwe "$name" <<<"$text" || fail "man ferlidanti does not mention $name"
  done
fi

if ((desktop)); then
  entry="$share/applications/$app_id.desktop"
  metainfo="$share/metainfo/$app_id.metainfo.xml"
  mime="$share/mime/packages/ferlidanti.xml"

  # The entry starts the installed program with one file, under an icon that
  # is installed, for exactly the file types that are installed.
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [[ $exec_line == "ferlidanti %f" ]] || fail "Exec=$exec_line"
  [[ -x "$prefix/bin/${exec_line%% *}" ]] || fail "Exec names ${exec_line%% *}, which is not in bin/"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "Icon=$icon is not installed"
  grep -qx 'Categories=Office;Finance;' "$entry" || fail "the entry's categories are not Office;Finance;"
  entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
  xml_types=$(grep -o '<mime-type type="[^"]*"' "$mime" | sed 's/.*type="//; s/"$//' | sort)
  [[ $entry_types == "$xml_types" ]] || fail "the entry's MimeType differs from the file types:
$entry_types
--
$xml_types"
  # Each file type has a generic icon, one of the freedesktop icon names for
  # generic file types, which every icon theme has.
  generic_icons=(application-x-executable audio-x-generic font-x-generic image-x-generic package-x-generic
    text-html text-x-generic text-x-generic-template text-x-script video-x-generic x-office-address-book
    x-office-calendar x-office-document x-office-presentation x-office-spreadsheet)
  icons=$(grep -o '<generic-icon name="[^"]*"' "$mime" | sed 's/.*name="//; s/"$//')
  [[ $(wc -l <<<"$icons") == $(wc -l <<<"$xml_types") ]] || fail "not every file type has one generic icon"
  for icon in $icons; do
    [[ " ${generic_icons[*]} " == *" $icon "* ]] || fail "generic-icon $icon is no freedesktop generic icon"
  done
  meta_types=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort)
  [[ $meta_types == "$xml_types" ]] || fail "the metainfo's media types differ from the file types"
  grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

  if have desktop-file-validate; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
  fi
  if have appstreamcli; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  fi
  if have rsvg-convert && [[ $pngs == ON ]]; then
    for size in "${sizes[@]}"; do
      png="$share/icons/hicolor/${size}x${size}/apps/ferlidanti.png"
      # A PNG's width and height stand big-endian at bytes 16 to 23.
      dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
      [[ $dims == "${size}x${size}" ]] || fail "$png is $dims"
    done
  fi
  # The file types: the shared MIME database built from them names each
  # type for its files; a readout only by its upper-case ".GOBD".
  if have update-mime-database; then
    mkdir -p "$scratch/mime/packages"
    cp "$mime" "$scratch/mime/packages/"
    if XDG_DATA_DIRS=$scratch XDG_DATA_HOME=$scratch update-mime-database "$scratch/mime" 2>"$scratch/mime.err"; then
      [[ ! -s "$scratch/mime.err" ]] || fail "update-mime-database warns: $(cat "$scratch/mime.err")"
      globs=$(grep -v '^#' "$scratch/mime/globs2")
      grep -qx '50:application/x-ferlidanti-programming:\*\.fer' <<<"$globs" || fail "no glob *.fer: $globs"
      grep -qx '50:application/x-ferlidanti-readout:\*\.GOBD:cs' <<<"$globs" || fail "no case-sensitive *.GOBD: $globs"
      grep -qx '50:application/x-ferlidanti-macro:\*\.tst' <<<"$globs" || fail "no glob *.tst: $globs"
    else
      fail "update-mime-database rejects the file types: $(cat "$scratch/mime.err")"
    fi
  fi
fi

if ((failures > 0)); then
  echo "$failures installation check(s) failed" >&2
  exit 1
fi
echo "installation checks passed (prefix $prefix)"
