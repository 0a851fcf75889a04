#!/usr/bin/env bash
# readme_test.sh SOURCE_DIR BUILD_DIR
#
# Runs the command blocks of README.md as a reader runs them, so that the README and the program
# cannot drift apart. Every code block in the README is fenced, and the word after its opening
# fence says whether and where it runs:
#
#   ```sh                 commands for the program folder: run in a copy of the release folder
#                         (as the build stages it for `cmake --install` and cpack) and again in
#                         a copy of build/program/, the program folder of a build
#   ```sh release-folder  run in a copy of the release folder only (desktop-entry, share/)
#   ```sh clone           run at the top of a clone whose build/ is built (after scripts/run or
#                         scripts/build); here build/ is the build tree under test
#   ```sh not-run         shown, never run: it sets up, builds or tests the whole tree, runs for
#                         minutes, needs root, or starts the window
#   ```text               not commands: a listing, a synopsis, output (any other word after
#                         the fence, such as ```po or ```csv, is not run either)
#
# An indented code block is refused, so that every block says what it is.
#
# The blocks of one place run in the README's order in one folder, each in a shell of its own
# (bash -e -u -o pipefail): a later block finds the files that an earlier one made there, as a
# reader who follows the README does. Commands take what they need from the folder they run
# in (./restext, samples/) and make the folders they write into. HOME and the XDG folders are
# fresh, empty folders of this test.
set -euo pipefail
source_dir=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
readme=$source_dir/README.md

work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The blocks, one file each, named by the README line of their opening fence; a list of
# "LINE PLACE" in the README's order; and every fault in how the blocks are written.
mkdir "$work/blocks"
faults=$(awk -v out="$work/blocks" '
  function fault(text) { print "README.md:" NR ": " text; }
  fence == "" && /^```/ {
    fence = NR
    split(substr($0, 4), words, " ")
    kind = words[1] " " words[2]
    sub(/ +$/, "", kind)
    if (kind == "sh") place = "program-folder"
    else if (kind == "sh release-folder") place = "release-folder"
    else if (kind == "sh clone") place = "clone"
    else if (kind == "sh not-run" || words[1] != "sh") place = ""
    else fault("```" kind ": after ```sh comes nothing, release-folder, clone or not-run")
    if (words[1] == "") fault("``` without a word: write ```sh ... for commands, ```text for the rest")
    if (place != "") print NR, place > (out "/list")
    next
  }
  fence != "" && /^```/ { fence = ""; place = ""; next }
  fence != "" { if (place != "") print > (out "/" fence ".sh"); next }
  /^    [^ ]/ && previous_blank && !in_list {
    fault("an indented code block; fence it (```sh, ```sh release-folder, ```sh clone, " \
          "```sh not-run or ```text)")
  }
  { previous_blank = ($0 ~ /^ *$/) }
  # List items and definitions continue on indented lines; a blank line and text at the
  # margin end them.
  /^(- |[0-9]+\. |: )/ { in_list = 1; next }
  /^[^ ]/ { in_list = 0 }
  END { if (fence != "") { NR = fence; fault("this fence is never closed") } }
' "$readme")
if [ -n "$faults" ]; then
  echo "$faults" >&2
  exit 1
fi
[ -s "$work/blocks/list" ] || { echo "README.md has no command block to run" >&2; exit 1; }

# The places.
release_folder="$work/release folder/ZarnResTextEdit"
mkdir -p "$(dirname "$release_folder")"
cp -a "$build/release/stage" "$release_folder"

program_folder="$work/program folder/program"
mkdir -p "$program_folder/dat"
for file in restext po-keep-moved palette.bin samples; do
  cp -a "$build/program/$file" "$program_folder/"
done

clone="$work/clone"
mkdir "$clone"
for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
  name=$(basename "$entry")
  case "$name" in build | build-* | .git) continue ;; esac
  ln -s "$entry" "$clone/$name"
done
ln -s "$build" "$clone/build"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

failed=0
ran=0
run_block() { # LINE FOLDER
  local line=$1 folder=$2 log
  log="$work/blocks/$line.log"
  ran=$((ran + 1))
  if ! (cd "$folder" && bash -euo pipefail "$work/blocks/$line.sh") >"$log" 2>&1; then
    failed=$((failed + 1))
    {
      echo "FAIL: the block at README.md:$line, run in $folder:"
      sed 's/^/    /' "$work/blocks/$line.sh"
      echo "  said:"
      sed 's/^/    /' "$log"
    } >&2
  fi
}
while read -r line place; do
  case "$place" in
  program-folder)
    run_block "$line" "$release_folder"
    run_block "$line" "$program_folder"
    ;;
  release-folder) run_block "$line" "$release_folder" ;;
  clone) run_block "$line" "$clone" ;;
  esac
done <"$work/blocks/list"

echo "$ran block runs, $failed failed"
[ "$failed" -eq 0 ]
