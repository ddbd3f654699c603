#!/usr/bin/env bash
# Compiles the engine layer with Emscripten and runs a timed sequence under Node.js, then the
# texts reader's numbers (whose browser build has no floating-point from_chars).
# Exits 77 (skipped) when em++ is not installed.
set -euo pipefail
command -v em++ >/dev/null || { echo "em++ not installed; skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../../src"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
em++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -Wno-deprecated-experimental-coroutine \
  -I"$src" "$here/sequence_check.cpp" \
  "$src"/engine/{engine,audio,ui,device}.cpp "$src"/core/{settings,files,quote,log,trace,json}.cpp \
  "$src"/platform/headless/headless.cpp \
  -o "$out/check.js"
em++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -I"$src" "$here/texts_check.cpp" \
  "$src"/texts/{csv_reader,texts}.cpp "$src"/engine/device.cpp "$src"/core/{log,settings,files,quote}.cpp \
  -o "$out/texts.js"
# Node 18+ has fetch, which this Emscripten's loader mistakes for a browser.
NODE_PATH=/usr/share/nodejs node --no-experimental-fetch "$out/check.js"
echo "engine sequences build and run with Emscripten"
NODE_PATH=/usr/share/nodejs node --no-experimental-fetch "$out/texts.js"
echo "the texts file's numbers read and print with Emscripten as on the desktop"
