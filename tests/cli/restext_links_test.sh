#!/usr/bin/env bash
# Symbolic links made on the Linux side, where restext writes: a link among the numbered files
# of extract (to a file of another name, to a file of the same name elsewhere, dangling), an
# output named by -o that is a link, an output folder and a container reached through a link.
# Every link named as a file to write is replaced by a file of its own; what it points to keeps
# its bytes, and a dangling link's target is never made. Under Wine a Unix link looks like the
# file it points to, so this is the one place where restext.exe meets such links.
#
#   restext_links_test.sh RESTEXT [RUNNER]
#
# RUNNER (cmake/wine-run for restext.exe) runs RESTEXT when given.
set -euo pipefail

restext=$1
runner=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/restext-links-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
run_restext() {
  if [ -n "$runner" ]; then "$runner" "$restext" "$@" </dev/null; else "$restext" "$@" </dev/null; fi
}
# expect_file FILE BYTES: FILE is a regular file (no link) holding exactly BYTES (printf's
# escapes).
expect_file() {
  if [ -L "$1" ] || [ ! -f "$1" ]; then
    fail "$1 is not a file of its own: $(ls -l "$1" 2>&1)"
  elif ! cmp -s "$1" <(printf "$2"); then
    fail "$1 holds $(od -An -c "$1"), not $2"
  fi
}

# Three texts: "ab", "cde", "f" (data start 10 + 4 * 3, then the end of each item).
printf '\x07\x00\x16\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x07\x00\x00\x00\x09\x00\x00\x00ab\0cde\0f\0' \
  >real-gametext.res
ln -s real-gametext.res gametext.res

mkdir out elsewhere
printf 'precious' >victim.txt
printf 'kept' >elsewhere/0001.txt
ln -s ../victim.txt out/0000.txt          # a file of another name
ln -s ../elsewhere/0001.txt out/0001.txt  # a file of the same name in another folder
ln -s ../never-made.txt out/0002.txt      # dangling
run_restext extract gametext.res -d out >extract.out 2>&1 || fail "extract: $(cat extract.out)"
expect_file out/0000.txt 'ab\0'
expect_file out/0001.txt 'cde\0'
expect_file out/0002.txt 'f\0'
expect_file victim.txt precious
expect_file elsewhere/0001.txt kept
[ ! -e never-made.txt ] || fail "extract made the dangling link's target never-made.txt"

# The output folder reached through a link: the files land in the folder it points to. Its
# files after the first are known to be there under their own names by the folder's real place;
# a link among them (the last) is still replaced.
mkdir real-folder
ln -s real-folder linked-folder
printf 'x' >real-folder/0000.txt
printf 'y' >real-folder/0001.txt
ln -s ../victim.txt real-folder/0002.txt
run_restext extract gametext.res -d linked-folder >linked.out 2>&1 || fail "extract: $(cat linked.out)"
expect_file real-folder/0000.txt 'ab\0'
expect_file real-folder/0001.txt 'cde\0'
expect_file real-folder/0002.txt 'f\0'
expect_file victim.txt precious

# An output named by -o that is a link, and one that is a link to the container itself.
ln -s victim.txt texts.po
run_restext export gametext.res -o texts.po >export.out 2>&1 || fail "export: $(cat export.out)"
[ -L texts.po ] && fail "export wrote through the link texts.po"
grep -q '^msgid "cde"$' texts.po || fail "texts.po holds no entry for cde"
expect_file victim.txt precious
ln -s real-gametext.res rebuilt.res
printf 'msgctxt "1"\nmsgid "cde"\nmsgstr "xyz"\n' >de.po
if run_restext import gametext.res de.po -o rebuilt.res >import.out 2>&1; then
  fail "import wrote over its own container through the link rebuilt.res: $(cat import.out)"
fi
cmp -s real-gametext.res <(printf '\x07\x00\x16\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x07\x00\x00\x00\x09\x00\x00\x00ab\0cde\0f\0') \
  || fail "the container changed"

if [ "$failures" -ne 0 ]; then
  echo "restext_links_test: $failures failures" >&2
  exit 1
fi
echo "restext_links_test: every link replaced, every target kept"
