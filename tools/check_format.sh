#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from the root .clang-format. To mend:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --git-dir >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  files=$(find src tests bench tools -name '*.cpp' -o -name '*.h')
fi
# In batches on every core: one clang-format over the whole tree takes a second.
# shellcheck disable=SC2086
if ! printf '%s\n' $files | xargs -P "$(nproc 2>/dev/null || echo 2)" -n 16 clang-format --dry-run -Werror; then
  echo "check_format: files above differ from .clang-format (run clang-format -i on them)"
  exit 1
fi
echo "check_format: the tree is formatted"
