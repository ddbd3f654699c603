#!/usr/bin/env bash
# Makes the Debian package from a built release tree:  make_deb.sh BUILD_DIR OUT_DIR
# It installs the build into OUT_DIR/root (prefix /usr), as `cmake --install` lays it out but
# for the program, which goes to /usr/games as Debian keeps games, and packs that as
# OUT_DIR/vorlix_<version>_<arch>.deb. The dependencies are what dpkg-shlibdeps finds for the
# program and for the libraries it loads when its window opens (the vorlix_runtime_libs
# stand-in links them), and the font's package: the package links the system's font instead
# of carrying a copy.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
conf() { sed -n "s/^$1=//p" "$build/install-files/deb.conf"; }

version=$("$build/vorlix" --version | sed -n 's/^vorlix //p')
[ -n "$version" ] || { echo "make_deb.sh: $build/vorlix printed no version" >&2; exit 1; }
arch=$(dpkg --print-architecture)
date=$(conf release_date)
homepage=$(conf homepage)
developer=$(conf developer)
maintainer=$(conf maintainer)
license=$(conf license)
font=$(conf font)
for v in date homepage developer maintainer license font; do
  [ -n "${!v}" ] || { echo "make_deb.sh: no $v in $build/install-files/deb.conf" >&2; exit 1; }
done
[ -x "$build/vorlix_runtime_libs" ] ||
  { echo "make_deb.sh: build the target vorlix_runtime_libs first" >&2; exit 1; }

root=$out/root
rm -rf "$root" "$out/shlibs"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
# Debian keeps games in /usr/games; the data stays at ../share/vorlix from the program.
mkdir "$root/usr/games"
mv "$root/usr/bin/vorlix" "$root/usr/games/vorlix"
rmdir "$root/usr/bin"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/games/vorlix"
# Files of the package are root's (dpkg-deb --root-owner-group), readable by all.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/games/vorlix"

# The font comes from Debian's own package rather than a second copy.
fonts=$root/usr/share/vorlix/fonts
rm "$fonts/DejaVuSans.ttf"
ln -s "$(realpath -m --relative-to=/usr/share/vorlix/fonts "$font")" "$fonts/DejaVuSans.ttf"
font_package=$(dpkg-query -S "$font" | sed 's/:.*//')

gzip -9n "$root/usr/share/man/man6/vorlix.6"
doc=$root/usr/share/doc/vorlix
mkdir -p "$doc"
cat >"$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vorlix
Upstream-Contact: $maintainer
Source: $homepage

Files: *
Copyright: ${date%%-*} $developer
License: $license
 All rights reserved.
EOF
cat >"$out/changelog" <<EOF
vorlix ($version) stable; urgency=medium

  * Release $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "$date 12:00")
EOF
gzip -9nc "$out/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/copyright" "$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a debian/control of its working folder.
mkdir -p "$out/shlibs/debian"
printf 'Source: vorlix\n\nPackage: vorlix\nArchitecture: any\n' >"$out/shlibs/debian/control"
# (It warns that the programs are not in debian/vorlix/, which is where debhelper puts them.)
if ! found=$(cd "$out/shlibs" && dpkg-shlibdeps -O -e"$root/usr/games/vorlix" \
  -e"$build/vorlix_runtime_libs" 2>"$out/shlibdeps.log"); then
  cat "$out/shlibdeps.log" >&2
  exit 1
fi
shlibs=$(sed -n 's/^shlibs:Depends=//p' <<<"$found")
[ -n "$shlibs" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
rm -rf "$out/shlibs" "$out/shlibdeps.log"

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: vorlix
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --apparent-size "$root/usr" | cut -f1)
Depends: $shlibs, $font_package
Section: games
Priority: optional
Homepage: $homepage
Description: four-in-a-row game against the computer or a friend
 Two players drop pieces into a board of seven columns and six rows; the
 first to line up four of their own, across, up or diagonally, wins. Play
 the computer, whose level follows how you do, or a friend on the same
 device.
 .
 The crazy rules add a queue of turns that hands out bombs, hammers and
 pull-outs. The game plays with the mouse, the keyboard or a touch screen,
 in eight languages.
EOF
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
deb=$out/vorlix_${version}_$arch.deb
rm -f "$out"/vorlix_*.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
