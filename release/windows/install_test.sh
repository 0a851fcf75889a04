#!/usr/bin/env bash
# The Windows release under Wine: the ZIP holds the program folder; the installer installs
# silently into the user's programs folder with a Start-menu entry; the installed programs run
# and tell the version from their version resource; the uninstaller removes it all again.
#
#   install_test.sh SETUP.exe RELEASE.zip WINE-RUN VERSION "PROGRAMS"
# Runs in the build folder, whose Wine prefix wine-run uses.
set -euo pipefail
setup=$1 zip=$2 wine_run=$3 version=$4
read -r -a programs <<<"${5:-}"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
windows_path_to_unix() { "$wine_run" winepath.exe -u "$1" 2>/dev/null | tr -d '\r'; }
windows_folder() { "$wine_run" cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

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

for program in "${programs[@]}"; do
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
