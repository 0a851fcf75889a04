#!/usr/bin/env bash
# The Windows release under Wine: the ZIP holds the program folder; the installer installs
# silently into the user's programs folder with a Start-menu entry (one that starts the window,
# when the edition has it); the installed programs carry the version resource and the program's
# icon, and the command-line ones tell the version; the uninstaller removes it all again.
#
#   install_test.sh SETUP.exe RELEASE.zip WINE-RUN VERSION "PROGRAMS" WINDRES "ICON-PROGRAMS"
# PROGRAMS: the programs the release holds; ICON-PROGRAMS: those that carry the icon (ICON
# resource 1 with the sizes 16 to 256). Runs in the build folder, whose Wine prefix wine-run
# uses.
set -euo pipefail
setup=$1 zip=$2 wine_run=$3 version=$4 windres=$6
strings=${windres%windres}strings  # the MinGW binutils' own
read -r -a programs <<<"${5:-}"
read -r -a icon_programs <<<"${7:-}"
window=ZarnResTextEdit
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
windows_path_to_unix() { "$wine_run" winepath.exe -u "$1" 2>/dev/null | tr -d '\r'; }
windows_folder() { "$wine_run" cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
has() {
  local wanted=$1 item
  shift
  for item; do [ "$item" = "$wanted" ] && return 0; done
  return 1
}
# Whether the strings of a .lnk (link_paths) hold the path, in any case: a UTF-16 string there
# follows its length, which strings takes for one more character. (awk -v would read the
# backslashes as escapes.)
link_names() {
  want=$1 awk 'BEGIN { want = tolower(ENVIRON["want"]) }
    length($0) <= length(want) + 1 && tolower(substr($0, length($0) - length(want) + 1)) == want {
      found = 1 }
    END { exit !found }' <<<"$link_paths"
}
# The sizes of a program's icon (ICON resource 1), one a line: its group lists each entry's
# width as an octal escape, 0 standing for 256.
icon_sizes() {
  "$windres" -i "$1" -O rc | awk '
    /^1 14 \/\* RT_GROUP_ICON \*\// { group = 1; next }
    group && /^END/ { exit }
    group && /Element no/ { match($0, /"\\[0-7]+/); print substr($0, RSTART + 2, RLENGTH - 2) }' |
    while read -r octal; do
      width=$((8#$octal))
      echo $((width == 0 ? 256 : width))
    done | sort -n | paste -sd ' '
}

# The ZIP: one folder with everything, and an empty dat\.
listing=$(unzip -Z1 "$zip")
for entry in ZarnResTextEdit/palette.bin ZarnResTextEdit/dat/ ZarnResTextEdit/samples/gametext.res \
  ZarnResTextEdit/samples/gamepic.res ZarnResTextEdit/LICENSE ZarnResTextEdit/README.md; do
  grep -qxF "$entry" <<<"$listing" || fail "the ZIP lacks $entry"
done
for program in "${programs[@]}"; do
  grep -qxF "ZarnResTextEdit/$program.exe" <<<"$listing" || fail "the ZIP lacks $program.exe"
done
[ "$(grep -c '^ZarnResTextEdit/dat/.' <<<"$listing")" -eq 0 ] || fail "the ZIP's dat\\ is not empty"

# Installed silently, per user.
"$wine_run" "$setup" /S || fail "the installer failed"
local_app_data=$(windows_folder LOCALAPPDATA)
windows_dir="$local_app_data\\Programs\\ZarnResTextEdit"
dir=$(windows_path_to_unix "$windows_dir")
[ -n "$dir" ] && [ -d "$dir" ] || fail "nothing installed in $windows_dir"
for file in palette.bin samples/gametext.res samples/gamepic.res LICENSE README.md uninstall.exe; do
  [ -f "$dir/$file" ] || fail "the installation lacks $file"
done
[ -d "$dir/dat" ] || fail "the installation lacks dat\\"
touch "$dir/dat/written-by-the-test" && rm "$dir/dat/written-by-the-test" ||
  fail "dat\\ is not writable"
start_menu=$(windows_path_to_unix "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Zarn RES Text Editor")
ls "$start_menu"/*.lnk >/dev/null 2>&1 || fail "no Start-menu entry in $start_menu"

# The window's entry starts it in its folder and shows its icon; the link names the installed
# program as its target, icon and working folder (a .lnk keeps the paths as UTF-16 strings, the
# target also in the system's code page).
link="$start_menu/Zarn RES Text Editor.lnk"
if has "$window" "${programs[@]}"; then
  [ -f "$link" ] || fail "no Start-menu entry for the window in $start_menu"
  link_paths=$( ("$strings" -a "$link" && "$strings" -a -el "$link") | tr -d '\r')
  link_names "$windows_dir\\$window.exe" ||
    fail "the Start-menu entry does not start $windows_dir\\$window.exe: $(tr '\n' ' ' <<<"$link_paths")"
  link_names "$windows_dir" ||
    fail "the Start-menu entry does not start the window in $windows_dir: $(tr '\n' ' ' <<<"$link_paths")"
  echo "the Start-menu entry starts $windows_dir\\$window.exe"
else
  [ ! -e "$link" ] || fail "a Start-menu entry for a window the release does not hold"
fi

wanted_sizes="16 24 32 48 64 128 256"
for program in "${programs[@]}"; do
  [ -f "$dir/$program.exe" ] || fail "the installation lacks $program.exe"
  resources=$("$windres" -i "$dir/$program.exe" -O rc) || fail "windres cannot read $program.exe"
  grep -qF "FILEVERSION ${version//./, }" <<<"$resources" ||
    fail "$program.exe has no version resource of $version"
  if has "$program" "${icon_programs[@]}"; then
    sizes=$(icon_sizes "$dir/$program.exe")
    [ "$sizes" = "$wanted_sizes" ] ||
      fail "$program.exe's icon has the sizes '$sizes', not '$wanted_sizes'"
    echo "installed $program.exe carries the icon ($sizes)"
  fi
  # The window would wait for its user; the command-line programs tell their version.
  [ "$program" = "$window" ] && continue
  output=$("$wine_run" "$dir/$program.exe" --version | tr -d '\r') ||
    fail "the installed $program.exe --version failed"
  grep -qF "$version" <<<"$output" || fail "$program.exe --version says '$output', not $version"
  echo "installed $program.exe --version: $output"
done

# Uninstalled silently. _?= runs the uninstaller in place and waits for it (otherwise it
# copies itself away and returns at once); so it cannot remove itself, which is left to us.
# (The folder's name has no blank: Wine would quote the argument, and NSIS then misses _?=.)
"$wine_run" "$dir/uninstall.exe" /S "_?=$windows_dir" || fail "the uninstaller failed"
left=$(cd "$dir" && find . -mindepth 1 ! -name uninstall.exe)
[ -z "$left" ] || fail "the uninstaller left: $left"
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start-menu entry"
rm -f "$dir/uninstall.exe"
rmdir "$dir"
echo "1 passed, 0 failed"
