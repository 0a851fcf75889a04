#!/usr/bin/env bash
# scripts/po-keep-moved after an update inserted an item: the entries that only moved are
# translated again, a changed text stays fuzzy, an empty text is never given the header.
# Skipped (77) without gettext's msgmerge.
set -euo pipefail
script=$1
command -v msgmerge >/dev/null || { echo "msgmerge is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-po.XXXXXX")
trap 'rm -rf "$work"' EXIT

entry() { printf 'msgctxt "%s"\nmsgid "%s"\nmsgstr "%s"\n\n' "$1" "$2" "$3"; }
header='msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
{
  printf "$header"
  entry 0 "New Game" "Neues Spiel"
  entry 1 "Options" "Optionen"
  entry 2 "Quit" "Beenden"
} >"$work/de.po"
{
  printf "$header"
  entry 0 "New Game" ""
  entry 1 "" ""
  entry 2 "Options" ""
  entry 3 "Quit now" ""
} >"$work/game.pot"

msgmerge --previous -q -U "$work/de.po" "$work/game.pot"
"$script" "$work/de.po"
msgfmt --check -o /dev/null "$work/de.po"

# The translated, not fuzzy entries, as msgctxt=msgstr.
translated=$(msgattrib --translated --no-fuzzy --no-obsolete "$work/de.po" |
  awk '/^msgctxt/ { c = $2 } /^msgstr/ && c != "" { print c "=" substr($0, 8); c = "" }' | tr '\n' ' ')
expected='"0"="Neues Spiel" "2"="Optionen" '
if [ "$translated" != "$expected" ]; then
  echo "FAIL: translated entries are [$translated], expected [$expected]" >&2
  cat "$work/de.po" >&2
  exit 1
fi
echo "moved entries kept, the changed and the empty text left for review"
