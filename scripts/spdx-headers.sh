#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line at the head of every source file that lacks it:
# C++ sources and headers, CMake files and shell scripts (after the #! line).
# With --check it changes nothing and lists the files that lack it (status 1).
# Usage: spdx-headers.sh [--check] [REPOSITORY]
set -euo pipefail
check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
cd "${1:-$(dirname "$0")/..}"

line_for() {
  case "$1" in
    *.cpp | *.h) echo "// SPDX-License-Identifier: GPL-3.0-or-later" ;;
    *) echo "# SPDX-License-Identifier: GPL-3.0-or-later" ;;
  esac
}

# The repository's files (or, outside a git checkout, the tree's), build folders left out.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path ./build -prune -o -type f -print | sed 's|^\./||'
  fi
}

is_source() {
  case "$1" in
    *.cpp | *.h | *.cmake | CMakeLists.txt | */CMakeLists.txt | *.sh) return 0 ;;
  esac
  # Scripts without an extension (.ci/run, the package's maintainer scripts).
  [ -f "$1" ] && head -c 2 "$1" | grep -q '^#!'
}

missing=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  is_source "$file" || continue
  if head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    continue
  fi
  missing=$((missing + 1))
  if $check; then
    echo "no SPDX line: $file"
    continue
  fi
  line=$(line_for "$file")
  if head -c 2 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } >"$file.spdx"
  else
    { echo "$line"; cat "$file"; } >"$file.spdx"
  fi
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
  echo "added: $file"
done < <(list_files)

if $check && [ "$missing" -gt 0 ]; then
  echo "$missing source file(s) lack the SPDX line; run scripts/spdx-headers.sh" >&2
  exit 1
fi
exit 0
