#!/usr/bin/env bash
# The Debian package in a clean Debian 12 root:  package_test.sh DEB WORK_DIR
# A minimal Debian 12 made by debootstrap (kept in WORK_DIR/bookworm, made again only when it
# is missing) is copied to WORK_DIR/root, where `apt-get install ./vorlix_*.deb` brings the
# package and its dependencies from the mirror this machine's apt uses. A user of that root
# runs `vorlix --version` and the menu, headless and in a window; then the package is purged and
# nothing of it may be left, and its dependencies go again with `apt-get autoremove`. The
# root is removed afterwards. Needs root (debootstrap, chroot).
set -euo pipefail
deb=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
base=$work/bookworm root=$work/root
[ "$(id -u)" -eq 0 ] || { echo "package test: debootstrap and chroot need root" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "-- $* ($SECONDS s)"; }
# A command inside the root with a plain environment of its own (the network proxy aside).
in_root() {
  local keep=() v
  for v in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
  done
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "${keep[@]}" chroot "$root" "$@"
}
# The root's files, but for those that change on their own (apt's lists and caches, logs,
# the package database) and the home folders, where the game keeps a user's data.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run \
    -o -path ./tmp -o -path ./home -o -path ./root -o -path ./var/cache -o -path ./var/log \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -print | sort) >"$1"
}
cleanup() {
  if [ -d "$root" ]; then
    if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
cleanup

# The mirror: the one this machine's apt reads Debian 12 from, unless VORLIX_DEBIAN_MIRROR
# names another.
mirror=${VORLIX_DEBIAN_MIRROR:-$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
  'Identifier: Packages' | awk '$2 == "bookworm" { print $1; exit }')}
[ -n "$mirror" ] || {
  echo "package test: no apt source for bookworm here; set VORLIX_DEBIAN_MIRROR" >&2
  exit 1
}
if [ ! -f "$base/.complete" ]; then
  step "debootstrap --variant=minbase bookworm from $mirror"
  rm -rf --one-file-system "$base" "$base.new"
  debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  touch "$base.new/.complete"
  mv "$base.new" "$base"
fi
step "a fresh root"
cp -a "$base" "$root"
rm "$root/.complete"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As on a real system: the program finds its data from its own place, read in /proc.
mount -t proc proc "$root/proc"
# What this machine's apt needs to read its mirror (a proxy, an archive's old dates).
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' \
  >"$root/etc/apt/apt.conf.d/99from-host" || true
in_root useradd --create-home --shell /bin/bash player
cp "$deb" "$root/tmp/"
in_root apt-get update -q >"$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log"; exit 1; }
snapshot "$work/before-install"

step "apt-get install ./${deb##*/}"
in_root apt-get install -y -q "/tmp/${deb##*/}" >"$work/apt-install.log" 2>&1 ||
  { tail -30 "$work/apt-install.log"; exit 1; }
echo "   $(grep -c '^Setting up' "$work/apt-install.log") packages set up"
rm "$root/tmp/${deb##*/}"
[ "$(in_root dpkg-query -W -f='${Status} ${Version}' vorlix)" = "install ok installed $version" ] ||
  fail "vorlix $version is not installed"
in_root dpkg -L vorlix | sort >"$work/package-files"
snapshot "$work/after-install"

step "vorlix --version, the menu headless and in a window, as a user"
out=$(in_root runuser -l player -c 'vorlix --version' 2>&1) || fail "vorlix --version: $out"
[ "$out" = "vorlix $version" ] || fail "vorlix --version printed '$out'"
# The program finds /usr/share/vorlix from its own place, /usr/games.
if ! out=$(in_root runuser -l player -c \
  'vorlix --headless --screen Menu --frames 120' 2>&1); then
  fail "the headless run failed: $out"
elif [ -n "$out" ]; then
  fail "the headless run complained: $out"
fi
# The window, with nothing to show it on: the art and the sound libraries, which the program
# loads when its window opens, and the font must all be there.
if ! out=$(in_root runuser -l player -c 'SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy vorlix --screen Menu --frames 30 --screenshot /tmp/menu.png' 2>&1); then
  fail "the window's run failed: $out"
elif [ -n "$out" ]; then
  fail "the window's run complained: $out"
fi
[ -s "$root/tmp/menu.png" ] || fail "the window's run saved no picture"
rm -f "$root/tmp/menu.png"
[ -f "$root/home/player/.local/share/vorlix/prefs.txt" ] ||
  fail "the headless run kept no preferences in the user's data folder"

step "apt-get purge vorlix"
in_root apt-get purge -y -q vorlix >"$work/apt-purge.log" 2>&1 ||
  { tail -20 "$work/apt-purge.log"; exit 1; }
snapshot "$work/after-purge"
# Nothing new, and nothing of the package but folders that other packages hold too.
comm -13 "$work/after-install" "$work/after-purge" >"$work/new" || true
[ ! -s "$work/new" ] || fail "the purge left new files: $(head -5 "$work/new")"
while read -r f; do
  [ "$f" != /. ] || continue
  [ -e "$root$f" ] || [ -L "$root$f" ] || continue
  if [ -d "$root$f" ] && [ ! -L "$root$f" ] && in_root dpkg-query -S "$f" >/dev/null 2>&1; then
    continue
  fi
  fail "left after the purge: $f"
done <"$work/package-files"
found=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./home \) -prune -o \
  -iname '*vorlix*' -print)
[ -z "$found" ] || fail "files named after the game are left: $found"

step "apt-get autoremove --purge"
in_root apt-get autoremove --purge -y -q >"$work/apt-autoremove.log" 2>&1 ||
  { tail -20 "$work/apt-autoremove.log"; exit 1; }
snapshot "$work/after-autoremove"
if ! diff "$work/before-install" "$work/after-autoremove" >"$work/autoremove.diff"; then
  fail "the root differs from before the install: $(head -10 "$work/autoremove.diff")"
fi

cleanup
[ "$failures" -eq 0 ] || exit 1
step "package test passed: installed, run, purged and its dependencies removed, nothing left"
