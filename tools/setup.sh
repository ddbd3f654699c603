#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Sourced by ./run and
# ./test. As root it runs apt-get itself; otherwise it prints the command to run and stops.
VORLIX_PACKAGES=(build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libboost-dev libhiredis-dev)
# Only the test command needs these: Redis for the online server's shared rooms
# (tests/online), the source checks, clang with its libFuzzer and sanitizer runtimes for the
# fuzz targets (tests/fuzz), and the validators of the desktop entry and the AppStream
# metadata with groff for the man page (tests/install).
VORLIX_TEST_PACKAGES=(redis-server clang-format clang libclang-rt-14-dev desktop-file-utils appstream groff-base)
# The Debian package (./package) and its test (./test --package): dpkg-shlibdeps, lintian, and
# debootstrap for the clean Debian root the package is installed into.
VORLIX_PACKAGE_PACKAGES=(dpkg-dev lintian debootstrap)
# The browser build and its test (./test --web), each as "command package": a command that is
# there already (a Node.js from elsewhere, say) needs no package.
VORLIX_WEB_COMMANDS=("em++ emscripten" "chromium chromium" "node nodejs" "npm npm"
  "dpkg-source dpkg-dev" "xz xz-utils" "rsvg-convert librsvg2-bin" "brotli brotli"
  "pngquant pngquant" "pyftsubset fonttools")

# vorlix_missing_packages [test|package|web]: the missing packages, with those of the tests,
# of the Debian package or of the browser build when asked.
vorlix_missing_packages() {
  local p c installed all=("${VORLIX_PACKAGES[@]}")
  [ "${1:-}" = test ] && all+=("${VORLIX_TEST_PACKAGES[@]}")
  [ "${1:-}" = package ] && all+=("${VORLIX_TEST_PACKAGES[@]}" "${VORLIX_PACKAGE_PACKAGES[@]}")
  # One query for them all (one each takes half a second of every run).
  installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${all[@]}" 2>/dev/null || true; } |
    sed -n 's/ install ok installed$//p' | tr '\n' ' ') "
  for p in "${all[@]}"; do
    [[ $installed == *" $p "* ]] || echo "$p"
  done
  if [ "${1:-}" = web ]; then
    for c in "${VORLIX_WEB_COMMANDS[@]}"; do
      command -v "${c%% *}" >/dev/null || echo "${c#* }"
    done
  fi
}

# vorlix_setup [test|package|web]: installs what is missing (for the tests, the Debian package
# or the browser build too when asked).
vorlix_setup() {
  local missing
  missing=$(vorlix_missing_packages "${1:-}" | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y --no-install-recommends $missing"
    exit 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  # A fresh machine has empty package lists; refresh them when the install cannot proceed.
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing || {
    apt-get update && apt-get install -y --no-install-recommends $missing
  } || { echo "apt-get failed"; exit 1; }
}

vorlix_jobs() { nproc 2>/dev/null || echo 2; }
