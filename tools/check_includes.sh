#!/usr/bin/env bash
# Keeps the layers of src/ true (docs/architecture.md draws them). A folder may include its
# own headers, those of lower layers and system headers; the two arrows that run up by design
# are listed below. Beside the layers:
#   - the backends (platform/sdl, web, headless, local) are included only by the start-up
#     code: platform/host.*, src/main.cpp, and the runs the command line starts itself (listed
#     below); a backend includes core/, engine/, its own headers and the start-up interface
#     platform/host.h, and the browser page's backend drives the SDL window (platform/sdl/);
#   - platform/host.h, the start-up interface, is included by the start-up code, the backends
#     and the command line (cli/) only;
#   - SDL headers belong to platform/sdl/ alone (the page reaches SDL through its window),
#     Emscripten headers to platform/web/ alone.
# tests/ and bench/ are start-up code of their own runs: they may include any backend, and are
# not checked here. Prints each include that breaks a rule as FILE:LINE: INCLUDE (why) and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# From the bottom up. A folder not listed here is a mistake of the check: it fails. rules/ (the
# rules model) includes only itself and the standard library. platform/ (the start-up code and
# the backends) includes only core/ and engine/ and, by the rules above, is included only from
# the start-up code.
layers=(rules core online engine platform texts app services shell board ai match screens cli)

# Includes that run up by design: "FILE-PREFIX INCLUDE".
allowed_up=(
  "src/board/ match/ctrl_game.h"     # the board and its pieces report to the match controller
  "src/texts/set_text. app/game_manager.h"  # bound labels read the current language
)

# Backends included outside the start-up code: "FILE-PREFIX INCLUDE".
allowed_backend=(
  "src/cli/simulate.cpp platform/headless/headless.h"   # the simulator runs its own headless engine
  "src/cli/simulate.cpp platform/local/house_ads.h"     # and closes the house adverts it shows
)

listed() {  # FILE HEADER ENTRY...: is "FILE-PREFIX HEADER" among the entries?
  local file=$1 header=$2 a prefix inc
  shift 2
  for a in "$@"; do
    a=${a%%#*}
    read -r prefix inc <<<"$a"
    [[ $file == "$prefix"* ]] && [ "$header" = "$inc" ] && return 0
  done
  return 1
}

# The layer of each folder by name (-1 for none: ${layer_index[$f]:--1}).
declare -A layer_index
for i in "${!layers[@]}"; do layer_index[${layers[$i]}]=$i; done

failures=0
fail() { echo "$1: $2 ($3)"; failures=$((failures + 1)); }

while IFS= read -r file; do
  rel=${file#src/}
  case "$rel" in
    */*) folder=${rel%%/*} ;;
    *) folder=main ;;  # src/main.cpp sits above everything
  esac
  if [ "$folder" = main ]; then
    mine=${#layers[@]}
  else
    mine=${layer_index[$folder]:--1}
    [ "$mine" -lt 0 ] && { fail "$file" "-" "folder '$folder' has no layer in tools/check_includes.sh"; continue; }
  fi
  while IFS= read -r hit; do
    line=${hit%%:*}
    text=${hit#*:}
    if [[ $text =~ \#include[[:space:]]*\<([^\>]*)\> ]]; then
      header=${BASH_REMATCH[1]}
      if [[ $header == SDL* ]] && [[ $file != src/platform/sdl/* ]]; then
        fail "$file:$line" "<$header>" "SDL headers belong in src/platform/sdl/ only"
      fi
      if [[ $header == emscripten* ]] && [[ $file != src/platform/web/* ]]; then
        fail "$file:$line" "<$header>" "Emscripten headers belong in src/platform/web/ only"
      fi
      continue
    fi
    [[ $text =~ \#include[[:space:]]*\"([^\"]*)\" ]] || continue
    header=${BASH_REMATCH[1]}
    target=${header%%/*}
    [ "$target" = "$header" ] && { fail "$file:$line" "\"$header\"" "include by its folder, as \"folder/file.h\""; continue; }
    if [[ $header == platform/* ]]; then
      rest=${header#platform/}
      theirs_backend=""
      [[ $rest == */* ]] && theirs_backend=${rest%%/*}
      mine_backend=""
      [[ $file == src/platform/*/* ]] && { mine_backend=${file#src/platform/}; mine_backend=${mine_backend%%/*}; }
      start=0
      [[ $file == src/main.cpp || $file == src/platform/host.* ]] && start=1
      if [ -n "$theirs_backend" ]; then
        # A backend's header: its own backend, the start-up code, the page's use of the window.
        if [ "$start" = 0 ] && [ "$theirs_backend" != "$mine_backend" ] &&
           ! { [ "$mine_backend" = web ] && [ "$theirs_backend" = sdl ]; } &&
           ! listed "$file" "$header" "${allowed_backend[@]}"; then
          fail "$file:$line" "\"$header\"" "backends are included only by the start-up code (platform/host.*, main.cpp)"
        fi
        continue
      fi
      if [ "$header" = platform/host.h ]; then
        if [ "$start" = 0 ] && [ -z "$mine_backend" ] && [ "$folder" != cli ]; then
          fail "$file:$line" "\"$header\"" "the start-up interface is for the start-up code, the backends and cli/"
        fi
        continue
      fi
    fi
    [ "$target" = "$folder" ] && continue
    theirs=${layer_index[${target:-/}]:--1}  # "/" for an empty name: no folder
    if [ "$theirs" -lt 0 ]; then
      fail "$file:$line" "\"$header\"" "no folder src/$target in the layers"
      continue
    fi
    [ "$theirs" -lt "$mine" ] && continue
    listed "$file" "$header" "${allowed_up[@]}" && continue
    if [ "$folder" = rules ]; then
      why="the rules model includes only rules/ and the standard library"
    elif [ "$folder" = core ]; then
      why="core/ includes only core/ and system headers"
    elif [ "$folder" = engine ]; then
      why="the engine includes only core/, engine/ and system headers"
    elif [ "$folder" = platform ]; then
      why="the start-up code and the backends include only core/, engine/ and platform/"
    elif [ "$target" = cli ] || [ "$target" = screens ]; then
      why="no folder of the game includes $target/"
    else
      why="$folder/ lies below $target/"
    fi
    fail "$file:$line" "\"$header\"" "$why"
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -gt 0 ]; then
  echo "check_includes: $failures include(s) break the layers"
  exit 1
fi
echo "check_includes: the layers hold"
