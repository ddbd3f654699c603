#!/usr/bin/env bash
# The installed tree: `cmake --install` into a prefix that is then moved elsewhere, checked
# file by file, with the validators of the desktop entry and the AppStream metadata, and the
# installed program run from the moved prefix.
#   install_tree.sh BUILD_DIR VERSION [--desktop]
# --desktop: the build has the window backend, so the desktop files must be there too.
set -euo pipefail
build=$1 version=$2 desktop=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/install_tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (Debian package $2)"; exit 1; }; }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
mv "$work/first" "$work/moved"  # nothing may depend on where it was installed
p=$work/moved
id=$(sed -n 's/^package_id *= *//p' "$source_dir/assets/settings.ini")
# The eight languages: the columns of the texts file, in lower case (EN is the default).
mapfile -t langs < <(head -1 "$source_dir/assets/Texts.csv" | tr -d '\r' | tr ',' '\n' |
  tail -n +3 | tr '[:upper:]' '[:lower:]')
[ "${#langs[@]}" -eq 7 ] || fail "expected seven languages besides English, found ${langs[*]}"

# --- the program and its data
[ -x "$p/bin/vorlix" ] || fail "no program at bin/vorlix"
diff -r --exclude=fonts "$source_dir/assets" "$p/share/vorlix" >"$work/diff" ||
  fail "share/vorlix differs from assets/: $(head -5 "$work/diff")"
# The font draws the window's text: a build without the window backend has none.
if [ "$desktop" = --desktop ]; then
  [ -s "$p/share/vorlix/fonts/DejaVuSans.ttf" ] || fail "no font at share/vorlix/fonts/"
fi

# The program, run from an empty folder elsewhere: it finds its data in <prefix>/share/vorlix
# by its own location.
mkdir "$work/cwd"
out=$(cd "$work/cwd" && "$p/bin/vorlix" --version) || fail "vorlix --version failed"
[ "$out" = "vorlix $version" ] || fail "vorlix --version printed '$out', not 'vorlix $version'"
run_game() {  # run_game NAME ARGS...: exit 0 and no error or warning on standard error
  local name=$1
  shift
  if ! (cd "$work/cwd" && "$p/bin/vorlix" "$@" --data-dir "$work/data-$name") \
    >"$work/$name.out" 2>"$work/$name.err"; then
    fail "the installed program failed ($*): $(head -3 "$work/$name.err")"
  elif [ -s "$work/$name.err" ]; then
    fail "the installed program complained ($*): $(head -3 "$work/$name.err")"
  fi
}
run_game headless --headless --screen Menu --frames 120
if [ "$desktop" = --desktop ]; then
  # The window draws the art and the text with the installed font.
  SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    run_game window --screen Menu --frames 30 --screenshot "$work/menu.png"
  [ -s "$work/menu.png" ] || fail "the installed program drew no picture"
fi

# --- the man page: made from --help, so every entry of the help is in it
man=$p/share/man/man6/vorlix.6
if [ ! -s "$man" ]; then
  fail "no man page at share/man/man6/vorlix.6"
else
  need groff groff-base
  warnings=$(groff -man -ww -z "$man" 2>&1) || true
  [ -z "$warnings" ] || fail "the man page has troff warnings: $warnings"
  groff -man -Tascii -P-cbou "$man" 2>/dev/null | tr -s ' \n' ' ' >"$work/man.txt"
  "$p/bin/vorlix" --help | sed -n 's/^  \(-\{0,2\}[a-z][^ ]*\).*/\1/p' >"$work/entries"
  [ "$(wc -l <"$work/entries")" -gt 20 ] || fail "vorlix --help lists too few entries"
  while read -r e; do
    grep -qF -- " $e" "$work/man.txt" || fail "the man page lacks $e"
  done <"$work/entries"
  grep -qF "vorlix $version" "$work/man.txt" || fail "the man page does not name version $version"
fi

if [ "$desktop" != --desktop ]; then
  [ "$failures" -eq 0 ] || exit 1
  echo "install tree: program, data and man page checked"
  exit 0
fi

# --- the desktop entry
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
entry=$p/share/applications/$id.desktop
meta=$p/share/metainfo/$id.metainfo.xml
if [ ! -f "$entry" ]; then
  fail "no desktop entry share/applications/$id.desktop"
else
  desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
  for key in Name Comment GenericName Keywords; do
    grep -q "^$key=." "$entry" || fail "the desktop entry has no $key"
  done
  for l in "${langs[@]}"; do
    for key in Comment GenericName Keywords; do
      grep -q "^$key\[$l\]=." "$entry" || fail "the desktop entry has no $key[$l]"
    done
  done
  grep -qx "Categories=Game;BoardGame;" "$entry" || fail "the desktop entry's categories"
  grep -qx "Exec=vorlix" "$entry" || fail "the desktop entry does not start vorlix"
  grep -qx "Icon=$id" "$entry" || fail "the desktop entry's icon is not $id"
fi

# --- the icons: the scalable one and each size, its picture as large as its folder says
icons=$p/share/icons/hicolor
cmp -s "$source_dir/assets/art/icono_app.svg" "$icons/scalable/apps/$id.svg" ||
  fail "no scalable icon $id.svg"
for s in 48 64 128 256 512; do
  png=$icons/${s}x$s/apps/$id.png
  if [ ! -f "$png" ]; then
    fail "no icon ${s}x$s"
    continue
  fi
  # The PNG header: the signature, then the width and height of the IHDR chunk.
  hdr=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  sig=${hdr:0:16} w=${hdr:32:8} h=${hdr:40:8}
  [ "$sig" = 89504e470d0a1a0a ] || fail "icon ${s}x$s is not a PNG"
  [ "$((16#$w))x$((16#$h))" = "${s}x$s" ] || fail "icon ${s}x$s is $((16#$w))x$((16#$h))"
done

# --- the AppStream metadata
if [ ! -f "$meta" ]; then
  fail "no metadata share/metainfo/$id.metainfo.xml"
else
  appstreamcli validate --no-net "$meta" >"$work/validate" ||
    fail "appstreamcli refused $meta: $(cat "$work/validate")"
  grep -q "<id>$id</id>" "$meta" || fail "the metadata's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
    fail "the metadata does not launch $id.desktop"
  # Every paragraph, summary and caption in each language.
  for tag in summary p caption; do
    n=$(grep -c "<$tag>" "$meta" || true)
    [ "$n" -gt 0 ] || fail "the metadata has no <$tag>"
    for l in "${langs[@]}"; do
      m=$(grep -c "<$tag xml:lang=\"$l\">" "$meta" || true)
      [ "$m" = "$n" ] || fail "the metadata has $m <$tag> in $l for $n in English"
    done
  done
  grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$meta" ||
    fail "the metadata has no release $version with a date"
  grep -q '<content_rating type="oars-1.1"' "$meta" || fail "the metadata has no content rating"
  for c in keyboard touch pointing; do
    grep -q "<control>$c</control>" "$meta" || fail "the metadata does not name the $c control"
  done
  # The screenshots are the pictures of docs/.
  mapfile -t shots < <(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "$meta")
  [ "${#shots[@]}" -ge 3 ] || fail "the metadata has ${#shots[@]} screenshots"
  for s in "${shots[@]}"; do
    case "$s" in https://*) ;; *) fail "screenshot $s is not an https address" ;; esac
    [ -f "$source_dir/docs/${s##*/}" ] || fail "screenshot $s is not a picture of docs/"
  done
  [ "$(grep -c '<screenshot type="default">' "$meta")" = 1 ] || fail "not one default screenshot"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree: program, data, man page, desktop entry, icons and metadata checked"
