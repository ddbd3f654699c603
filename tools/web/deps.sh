#!/usr/bin/env bash
# Builds the browser's SDL stack (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype) with
# Emscripten from Debian's source packages, once, into a cache folder outside the build tree,
# and prints the folder that holds it (include/ and lib/). Later calls find it there and
# return at once. Progress goes to standard error; the folder alone to standard output.
#
#   tools/web/deps.sh            build when needed, print the folder
#   tools/web/deps.sh --where    print the folder without building
#
# The cache is $VORLIX_WEB_DEPS, else $XDG_CACHE_HOME/vorlix-web-deps, else
# ~/.cache/vorlix-web-deps. Each build lives in a subfolder named after the Emscripten
# version and this script's contents, so a change to either builds anew beside the old one.
# The sources come through apt-get source, from the deb-src twins of this machine's own
# package sources, with a package list of the script's own: the system's apt set-up is left
# as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${VORLIX_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlix-web-deps}
emver=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\).*/\1/p')
[ -n "$emver" ] || { echo "deps.sh: emcc not found (install Debian's emscripten)" >&2; exit 1; }
stamp=$(sha256sum "$here/deps.sh" | cut -c1-12)
prefix="$cache/emscripten-$emver-$stamp"
if [ "${1:-}" = --where ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${VORLIX_JOBS:-$(nproc 2>/dev/null || echo 2)}
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
  "$work/src"
log() { echo "deps.sh: $*" >&2; }
started=$(date +%s)

# deb-src entries made from the system's deb entries, one-line and deb822 forms alike.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
done >"$work/apt/parts/from-system.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/parts/$(basename "$f")"
done
apt_opts=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$work/apt/parts"
  -o "Dir::State::lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o "APT::Sandbox::User=$(id -un)" -o "Debug::NoLocking=1")
log "fetching the source package lists"
# A source that has no source packages fails its index but not the others.
apt-get "${apt_opts[@]}" -q update >&2 || log "some source indexes did not download"
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype)
log "fetching ${packages[*]}"
(cd "$work/src" && apt-get "${apt_opts[@]}" -q source --download-only "${packages[@]}" >&2)
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
done
source_of() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

# Small code first: the page downloads every byte of these libraries.
common=(-G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
build() {
  local name=$1 dir=$2
  shift 2
  log "building $name"
  emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
}

# Window, events, touch, the WebGL and software renderers, Web Audio, locale and addresses;
# no joysticks, sensors or threads, and SDL's own small iconv rather than the C library's
# tables.
build SDL2 "$(source_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
  -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF \
  -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_SYSTEM_ICONV=OFF
# TrueType fonts only, hinted lightly by the auto-hinter as on the desktop: the other font
# formats' drivers stay out of the page.
freetype=$(source_of freetype)
cat >"$freetype/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
build freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# SVG art only (nanosvg is part of SDL2_image); no other image format. Built for speed: it
# rasterises every sprite of the first frame (a quarter less time than built small).
build SDL2_image "$(source_of libsdl2-image)" -DCMAKE_BUILD_TYPE=Release \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF
build SDL2_ttf "$(source_of libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF
# The game mixes its own synthesised clips: no music formats.
build SDL2_mixer "$(source_of libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
  -DSDL2MIXER_WAVE=ON

for f in "$work"/src/*.dsc; do basename "$f" .dsc; done >"$prefix/sources.txt"
rm -rf "$work"
touch "$prefix/complete"
log "built in $(($(date +%s) - started)) s: $prefix"
echo "$prefix"
