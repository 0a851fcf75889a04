#!/usr/bin/env bash
# release_test.sh folder|system|validate BUILD_DIR APP_ID VERSION SOURCE_DIR
#
# folder:   installs the program folder, moves it to a path with a blank and uses it there:
#           restext finds its palette, the executables are stripped and name no build folder,
#           no library path points into the build tree, the desktop entry is registered and
#           removed again, leaving nothing behind; the .tar.gz archive holds the same folder.
# system:   installs into /usr, /usr/local and ~/.local (under DESTDIR or a scratch home): the
#           program folder under PREFIX/lib, links in PREFIX/bin that run it, the desktop files
#           and manual pages in PREFIX/share, nothing else in the prefix.
# validate: desktop-file-validate, appstreamcli and groff on the installed files (exit 77,
#           skipped, when one of them is not installed, unless ZARN_REQUIRE_RELEASE_TOOLS is
#           set, as scripts/test does).
set -euo pipefail
what=$1
build=$(cd "$2" && pwd -P)
id=$3
version=$4
source_dir=$(cd "$5" && pwd -P)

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

# The listing of a folder's files, links and folders, relative to it.
tree() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

if [ "$what" = system ]; then
  lib=lib/ZarnResTextEdit
  expected=$(printf '%s\n' ./bin ./bin/ZarnResTextEdit ./bin/po-keep-moved ./bin/restext ./lib "./$lib" \
    "./$lib/ZarnResTextEdit" "./$lib/dat" "./$lib/palette.bin" "./$lib/po-keep-moved" \
    "./$lib/restext" "./$lib/samples" "./$lib/samples/gamepic.res" "./$lib/samples/gametext.res" \
    ./share ./share/applications "./share/applications/$id.desktop" ./share/doc \
    ./share/doc/ZarnResTextEdit ./share/doc/ZarnResTextEdit/LICENSE \
    ./share/doc/ZarnResTextEdit/README.md ./share/man ./share/man/man1 \
    ./share/man/man1/ZarnResTextEdit.1 ./share/man/man1/restext.1 ./share/metainfo \
    "./share/metainfo/$id.metainfo.xml" | LC_ALL=C sort)
  check_system_layout() { # ROOT PREFIX TAG: the installation in ROOT, made for PREFIX
    local root=$1 prefix=$2 tag=$3 program
    local installed=$root$prefix
    local listing
    listing=$(tree "$installed" | grep -v '^./share/icons')
    [ "$listing" = "$expected" ] ||
      fail "$prefix: the installation differs from the layout:
$(diff <(echo "$expected") <(echo "$listing") || true)"
    [ -f "$installed/share/icons/hicolor/256x256/apps/$id.png" ] &&
      [ -f "$installed/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$prefix: icons missing"
    for program in ZarnResTextEdit restext po-keep-moved; do
      [ "$(readlink "$installed/bin/$program")" = "../$lib/$program" ] ||
        fail "$prefix/bin/$program is no link into $prefix/$lib"
    done
    grep -qxF "Exec=\"$prefix/bin/ZarnResTextEdit\"" "$installed/share/applications/$id.desktop" ||
      fail "$prefix: the menu entry starts $(grep '^Exec' "$installed/share/applications/$id.desktop")"
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$installed/share/applications/$id.desktop"
    fi
    # Through its link, restext finds the palette in the program folder.
    "$installed/bin/restext" --version | grep -qF "$version" || fail "$prefix/bin/restext --version"
    mkdir "$work/extracted-$tag"
    "$installed/bin/restext" extract "$installed/$lib/samples/gamepic.res" -d "$work/extracted-$tag" \
      >/dev/null
    cmp -s <(tail -c 769 "$work/extracted-$3/0000.pcx") "$installed/$lib/palette.bin" ||
      fail "$prefix/bin/restext did not append the program folder's palette"
  }
  for prefix in /usr /usr/local; do
    DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >/dev/null
    check_system_layout "$work/root" "$prefix" "${prefix//\//-}"
  done
  [ "$(tree "$work/root" | grep -v '^\./usr/')" = ./usr ] ||
    fail "the installation wrote beside the prefix: $(tree "$work/root" | grep -v '^\./usr/')"
  home="$work/home with blank"
  mkdir -p "$home"
  cmake --install "$build" --prefix "$home/.local/" >/dev/null
  check_system_layout "" "$home/.local" home
  echo "/usr, /usr/local and ~/.local get the program folder under lib/ with links in bin/"
  exit 0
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

# Nothing ties the folder to the build tree: no RPATH into it, every library found, no build
# folder named. The executables are stripped; their debug information stays in the build tree.
for exe in ZarnResTextEdit restext; do
  if readelf -S "$dir/$exe" | grep -qE '\.(debug_info|symtab)'; then fail "$exe is not stripped"; fi
  [ -s "$build/release/debug/$exe.debug" ] || fail "$exe.debug is missing"
  readelf --string-dump=.gnu_debuglink "$dir/$exe" | grep -qF "$exe.debug" ||
    fail "$exe has no debug link to $exe.debug"
  # A sanitizer build names its source files for its reports; it is never released.
  sanitized=$(readelf -d "$dir/$exe" | grep -E 'NEEDED.*lib(a|ub)san' || true)
  for path in "$build" "$source_dir"; do
    if [ -z "$sanitized" ] && grep -qF "$path" "$dir/$exe" "$build/release/debug/$exe.debug"; then
      fail "$exe or its debug information names $path"
    fi
  done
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

# The desktop entry and the icons, registered for a user and removed again: unregister leaves
# the data folder as it was, another program's icon and menu entry included.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME/icons/hicolor/48x48/apps" "$XDG_DATA_HOME/applications" \
  "$XDG_DATA_HOME/other"
touch "$XDG_DATA_HOME/icons/hicolor/48x48/apps/other.png" "$XDG_DATA_HOME/applications/other.desktop"
before=$(tree "$XDG_DATA_HOME")
"$dir/desktop-entry" register >/dev/null
entry="$XDG_DATA_HOME/applications/$id.desktop"
grep -qxF "Exec=\"$dir/ZarnResTextEdit\"" "$entry" || fail "Exec does not start $dir: $(grep Exec "$entry")"
grep -qxF "Icon=$id" "$entry" || fail "the entry names another icon"
for icon in 48x48/apps/$id.png scalable/apps/$id.svg; do
  [ -f "$XDG_DATA_HOME/icons/hicolor/$icon" ] || fail "icon $icon not registered"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
"$dir/desktop-entry" unregister >/dev/null
[ "$(tree "$XDG_DATA_HOME")" = "$before" ] ||
  fail "register and unregister changed $XDG_DATA_HOME:
$(diff <(echo "$before") <(tree "$XDG_DATA_HOME") || true)"
rm -r "${XDG_DATA_HOME:?}"/*
"$dir/desktop-entry" register >/dev/null
"$dir/desktop-entry" unregister >/dev/null
[ -z "$(tree "$XDG_DATA_HOME")" ] || fail "unregister left $(tree "$XDG_DATA_HOME")"

# The archive: the same folder under the package's name, dat/ included.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
archive="$work/package/ZarnResTextEdit-$version-Linux-$(uname -m).tar.gz"
[ -f "$archive" ] || fail "cpack wrote $(ls "$work/package"), not $(basename "$archive")"
top=$(basename "$archive" .tar.gz)
listing=$(tar -tzf "$archive" | sed -e "s|^$top/|./|" -e 's|/$||' | grep -vxF . | LC_ALL=C sort)
[ "$listing" = "$(tree "$dir")" ] || fail "the archive differs from the installed folder:
$(diff <(tree "$dir") <(echo "$listing") || true)"
grep -qxF ./dat <<<"$listing" || fail "the archive lacks dat/"
echo "the program folder works where it is moved; the archive holds it"
