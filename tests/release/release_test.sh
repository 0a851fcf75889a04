#!/usr/bin/env bash
# release_test.sh folder|validate BUILD_DIR APP_ID
#
# folder:   installs the program folder, moves it to a path with a blank and uses it there:
#           restext finds its palette, no library path points into the build tree, the desktop
#           entry is registered and removed again; the .tar.gz archive holds the same folder.
# validate: desktop-file-validate, appstreamcli and groff on the installed files (exit 77,
#           skipped, when one of them is not installed, unless ZARN_REQUIRE_RELEASE_TOOLS is
#           set, as scripts/test does).
set -euo pipefail
what=$1
build=$(cd "$2" && pwd -P)
id=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The validators first: without them there is nothing to install for.
if [ "$what" = validate ]; then
  for tool in desktop-file-validate appstreamcli groff; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed (scripts/install-deps test installs it)"
      [ -n "${ZARN_REQUIRE_RELEASE_TOOLS:-}" ] && exit 1
      exit 77
    fi
  done
fi

cmake --install "$build" --prefix "$work/installed" >/dev/null
dir="$work/moved folder/ZarnResTextEdit"
mkdir -p "$work/moved folder"
mv "$work/installed" "$dir"

if [ "$what" = validate ]; then
  desktop-file-validate "$dir/share/applications/$id.desktop"
  appstreamcli validate --no-net --pedantic "$dir/share/metainfo/$id.metainfo.xml"
  for page in "$dir"/share/man/man1/*.1; do
    warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
  echo "desktop entry, metainfo and manual pages are valid"
  exit 0
fi

# The folder as the archive's README promises it.
for file in ZarnResTextEdit restext desktop-entry po-keep-moved; do
  [ -x "$dir/$file" ] || fail "$file is missing or not executable"
done
for file in palette.bin samples/gametext.res samples/gamepic.res LICENSE README.md \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/16x16/apps/$id.png" \
  "share/icons/hicolor/256x256/apps/$id.png" share/man/man1/restext.1 \
  share/man/man1/ZarnResTextEdit.1; do
  [ -f "$dir/$file" ] || fail "$file is missing"
done
[ -d "$dir/dat" ] && [ -z "$(ls -A "$dir/dat")" ] || fail "dat/ is missing or not empty"
[ "$(stat -c %s "$dir/palette.bin")" = 769 ] || fail "palette.bin is not 769 bytes"

# Nothing ties the folder to the build tree: no RPATH into it, every library found.
for exe in ZarnResTextEdit restext; do
  if readelf -d "$dir/$exe" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
    fail "$exe has a library path into the build tree"
  fi
  if ldd "$dir/$exe" | grep -q 'not found'; then fail "$exe misses a library"; fi
done

# restext works from the moved folder and finds palette.bin beside it.
"$dir/restext" --version >/dev/null
mkdir "$work/extracted"
"$dir/restext" extract "$dir/samples/gamepic.res" -d "$work/extracted" >/dev/null
[ -s "$work/extracted/0000.pcx" ] || fail "extract wrote no image"
"$dir/restext" list "$dir/samples/gametext.res" >/dev/null

# The desktop entry and the icons, registered for a user and removed again.
export XDG_DATA_HOME="$work/data"
"$dir/desktop-entry" register >/dev/null
entry="$XDG_DATA_HOME/applications/$id.desktop"
grep -qxF "Exec=\"$dir/ZarnResTextEdit\"" "$entry" || fail "Exec does not start $dir: $(grep Exec "$entry")"
grep -qxF "Icon=$id" "$entry" || fail "the entry names another icon"
for icon in 48x48/apps/$id.png scalable/apps/$id.svg; do
  [ -f "$XDG_DATA_HOME/icons/hicolor/$icon" ] || fail "icon $icon not registered"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
"$dir/desktop-entry" unregister >/dev/null
left=$(find "$XDG_DATA_HOME" -type f -name "$id*")
[ -z "$left" ] || fail "unregister left $left"

# The archive: the same folder under the package's name, dat/ included.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
archive=$(ls "$work"/package/ZarnResTextEdit-*.tar.gz)
listing=$(tar -tzf "$archive")
top=$(basename "$archive" .tar.gz)
for entry in ZarnResTextEdit restext palette.bin dat/ samples/gamepic.res desktop-entry LICENSE \
  "share/applications/$id.desktop" share/man/man1/restext.1; do
  grep -qxF "$top/$entry" <<<"$listing" || fail "the archive lacks $top/$entry"
done
echo "the program folder works where it is moved; the archive holds it"
