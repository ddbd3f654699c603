#!/usr/bin/env bash
# Keeps the layers of src/ true (docs/architecture.md draws them). A folder may include its
# own headers, those of lower layers and system headers; the two arrows that run up by design
# are listed below. SDL headers belong to the window backend alone. Prints each include that
# breaks a rule as FILE:LINE: INCLUDE (why) and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# From the bottom up. A folder not listed here is a mistake of the check: it fails.
layers=(rules platform texts app services shell board ai match screens cli)

# Includes that run up by design: "FILE-PREFIX INCLUDE".
allowed_up=(
  "src/board/ match/ctrl_game.h"     # the board and its pieces report to the match controller
  "src/texts/set_text. app/game_manager.h"  # bound labels read the current language
)

layer_of() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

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
    mine=$(layer_of "$folder")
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
      continue
    fi
    [[ $text =~ \#include[[:space:]]*\"([^\"]*)\" ]] || continue
    header=${BASH_REMATCH[1]}
    target=${header%%/*}
    [ "$target" = "$header" ] && { fail "$file:$line" "\"$header\"" "include by its folder, as \"folder/file.h\""; continue; }
    [ "$target" = "$folder" ] && continue
    theirs=$(layer_of "$target")
    if [ "$theirs" -lt 0 ]; then
      fail "$file:$line" "\"$header\"" "no folder src/$target in the layers"
      continue
    fi
    [ "$theirs" -lt "$mine" ] && continue
    ok=0
    for a in "${allowed_up[@]}"; do
      a=${a%%#*}
      read -r prefix inc <<<"$a"
      [[ $file == "$prefix"* ]] && [ "$header" = "$inc" ] && ok=1
    done
    [ "$ok" = 1 ] && continue
    if [ "$folder" = rules ]; then
      why="the rules model includes only rules/ and the standard library"
    elif [ "$folder" = platform ]; then
      why="the engine layer includes only platform/ and system headers"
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
