#!/usr/bin/env bash
# The Linux restext and restext.exe under Wine, given the same containers and translation
# files, must write the same bytes: every command's output files, standard output, standard
# error and exit status. The inputs are written by restext_equality_inputs (random texts in
# Western, Cyrillic and Japanese code pages, damaged containers, PO and CSV files of every
# kind) and the program folder's samples.
#
#   restext_equality_test.sh LINUX_RESTEXT WINE_RUN RESTEXT_EXE INPUTS_EXE
#
# LINUX_RESTEXT is the Linux build's restext (its program folder gives the samples and the
# palette); WINE_RUN runs a Windows program (cmake/wine-run). Differences that are the
# systems' own and not restext's are evened out before comparing, and only these: the PO
# header's creation date (the clock) and the folder separator restext puts between a folder
# and a file name ('\' on Windows) in what it prints.
set -euo pipefail

linux_restext=$1
wine_run=$2
windows_restext=$3
inputs_exe=$4
program_folder=$(dirname "$linux_restext")
if [ ! -x "$linux_restext" ]; then
  echo "restext_equality_test: skipped: no Linux restext at $linux_restext (build it with" \
    "scripts/build, or configure with -DZARN_LINUX_RESTEXT=PATH)" >&2
  exit 77
fi

# File names beyond ASCII go to Wine's programs as the UTF-8 locale gives them.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/restext-equality-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/in"
(cd "$work/in" && "$wine_run" "$inputs_exe" . </dev/null)
cp "$program_folder/samples/gametext.res" "$program_folder/samples/gamepic.res" \
  "$program_folder/palette.bin" "$work/in/"
for side in linux windows; do
  mkdir "$work/$side"
  cp -R "$work/in" "$work/$side/in"
  mkdir "$work/$side/out"
done

cases=0
# run NAME ARGS...: both restexts in their own folder with the same relative paths.
run() {
  local name=$1
  shift
  cases=$((cases + 1))
  (cd "$work/linux" && "$linux_restext" "$@" >"out/$name.stdout" 2>"out/$name.stderr" </dev/null \
    && echo 0 >"out/$name.status" || echo $? >"out/$name.status")
  (cd "$work/windows" && "$wine_run" "$windows_restext" "$@" >"out/$name.stdout" \
    2>"out/$name.stderr" </dev/null && echo 0 >"out/$name.status" || echo $? >"out/$name.status")
}

# list: every container in its page, several at once, the damaged ones.
run list-western list in/westerntext.res --codepage windows-1252
run list-russian list in/russiantext.res --codepage windows-1251
run list-japanese list in/japanesetext.res --codepage 932
run list-koi8 list in/russiantext.res --codepage KOI8-R
run list-greek list in/westerntext.res --codepage 1253
run list-several list in/gametext.res in/gamepic.res in/emptytext.res in/oddstarttext.res \
  --codepage windows-1252
for damaged in pastend cut negative; do
  run "list-$damaged" list "in/${damaged}text.res" --codepage windows-1252
done

# export: PO, POT and CSV, with -o and with -d.
for page in western:windows-1252 russian:windows-1251 japanese:windows-932; do
  name=${page%%:*}
  codepage=${page#*:}
  for format in po pot csv; do
    run "export-$name-$format" export "in/${name}text.res" -o "out/$name.$format" \
      --codepage "$codepage"
  done
done
mkdir "$work/linux/out/all" "$work/windows/out/all"
run export-dir export in/westerntext.res in/gametext.res in/emptytext.res in/oddstarttext.res \
  -d out/all --format csv --codepage windows-1252
run export-damaged export in/negativetext.res -o out/negative.po --codepage windows-1252
run export-image export in/gamepic.res -o out/gamepic.po --codepage windows-1252

# import: what the translators' files hold, and what must be refused.
run import-western-po import in/westerntext.res in/western.po -o out/western-po.res \
  --codepage windows-1252
run import-western-crlf import in/westerntext.res in/western-crlf.po -o out/western-crlf.res \
  --codepage windows-1252
run import-western-csv import in/westerntext.res in/western.csv -o out/western-csv.res \
  --codepage windows-1252
run import-russian-po import in/russiantext.res in/russian.po -o out/russian-po.res \
  --codepage windows-1251
run import-russian-csv import in/russiantext.res in/russian.csv -o out/russian-csv.res \
  --codepage windows-1251
run import-japanese-po import in/japanesetext.res in/japanese.po -o out/japanese-po.res \
  --codepage 932
run import-japanese-csv import in/japanesetext.res in/japanese.csv -o out/japanese-csv.res \
  --codepage 932
run import-refused-po import in/westerntext.res in/refused.po -o out/refused-po.res \
  --codepage windows-1252
run import-refused-csv import in/japanesetext.res in/refused.csv -o out/refused-csv.res \
  --codepage windows-1252
run import-no-columns import in/westerntext.res in/nocolumns.csv -o out/nocolumns.res \
  --codepage windows-1252
run import-cyrillic-into-western import in/westerntext.res in/russian.po -o out/mixed.res \
  --codepage windows-1252
# Exported files come back unchanged: the same container, byte for byte up to its end.
run import-exported-po import in/japanesetext.res out/japanese.po -o out/japanese-same.res \
  --codepage windows-932
run import-exported-csv import in/russiantext.res out/russian.csv -o out/russian-same.res \
  --codepage windows-1251
mkdir "$work/linux/out/mod" "$work/windows/out/mod"
run import-dir import in/gametext.res in/westerntext.res -t in -d out/mod --codepage windows-1252

# extract and pack: numbered files, one folder per container, an unchanged and a changed
# folder packed again.
mkdir "$work/linux/out/pic" "$work/windows/out/pic" "$work/linux/out/both" "$work/windows/out/both"
run extract-pic extract in/gamepic.res -d out/pic --palette in/palette.bin
run extract-both extract in/gametext.res in/gamepic.res -d out/both --palette in/palette.bin
run pack-unchanged pack in/gamepic.res out/pic -o out/gamepic-same.res --palette in/palette.bin
for side in linux windows; do
  cp "$work/$side/out/pic/0002.pcx" "$work/$side/out/pic/0001.pcx"
done
run pack-changed pack in/gamepic.res out/pic -o out/gamepic-changed.res --palette in/palette.bin
for side in linux windows; do
  printf 'not an image' >"$work/$side/out/pic/0000.pcx"
done
run pack-refused pack in/gamepic.res out/pic -o out/gamepic-refused.res --palette in/palette.bin

# Names beyond ASCII, on the command line and in what restext prints.
unusual='grüße-Привет-日本text.res'
for side in linux windows; do
  cp "$work/in/gametext.res" "$work/$side/in/$unusual"
  mkdir "$work/$side/out/ausgabe-ü"
done
run unusual-list list "in/$unusual" --codepage windows-1252
run unusual-export export "in/$unusual" -o "out/übersetzung-日本.po" --codepage windows-1252
run unusual-dir export "in/$unusual" -d "out/ausgabe-ü" --format csv --codepage windows-1252
run unusual-extract extract "in/$unusual" -d "out/ausgabe-ü" --palette in/palette.bin

run usage export in/gametext.res
run version --version

# The systems' own differences, evened out (see the top).
for side in linux windows; do
  find "$work/$side/out" -type f \( -name '*.po' -o -name '*.pot' \) -exec \
    sed -i -E 's/^"(POT-Creation-Date|PO-Revision-Date): [0-9]{4}-[0-9-]+ [0-9:]+[+-][0-9]{4}\\n"$/"\1: DATE\\n"/' {} +
  # Not in what list prints: its texts are the containers' own.
  for stream in "$work/$side"/out/*.stdout "$work/$side"/out/*.stderr; do
    case $(basename "$stream") in list-*) continue ;; esac
    sed -i -e 's|\\|/|g' "$stream"
  done
done
# Every case's output must exist on both sides before the trees are compared.
for side in linux windows; do
  [ "$(find "$work/$side/out" -name '*.status' | wc -l)" -eq "$cases" ] || {
    echo "restext_equality_test: $side ran $(find "$work/$side/out" -name '*.status' | wc -l) of $cases cases" >&2
    exit 1
  }
done

if ! diff -r "$work/linux/out" "$work/windows/out" >"$work/differences"; then
  echo "The Linux restext and restext.exe wrote different bytes:" >&2
  head -c 20000 "$work/differences" >&2
  exit 1
fi
files=$(find "$work/linux/out" -type f | wc -l)
echo "restext_equality_test: $cases command lines, $files files and streams, identical"
