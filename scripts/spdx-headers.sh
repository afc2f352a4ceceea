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

spdx='SPDX-License-Identifier: GPL-3.0-or-later'
sources=('*.cpp' '*.h' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '*.sh')
# git grep reads the tracked and untracked files (build folders are ignored);
# outside a git checkout it reads the tree as it is.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then scope=(--untracked); else scope=(--no-index); fi

# The source files without the line: by their names, and scripts without an
# extension (.ci/run, the package's maintainer scripts) by their #! first line.
mapfile -t missing < <({
  git grep "${scope[@]}" -L -e "$spdx" -- "${sources[@]}" ':!build*'
  git grep "${scope[@]}" -I -n -e '^#!' -- ':!build*' | sed -n 's/:1:#!.*//p' |
    xargs -r git grep "${scope[@]}" -L -e "$spdx" --
} | sort -u)

if $check; then
  [ "${#missing[@]}" -eq 0 ] && exit 0
  printf 'no SPDX line: %s\n' "${missing[@]}"
  echo "${#missing[@]} source file(s) lack the SPDX line; run scripts/spdx-headers.sh" >&2
  exit 1
fi

for file in "${missing[@]}"; do
  case "$file" in
    *.cpp | *.h) line="// $spdx" ;;
    *) line="# $spdx" ;;
  esac
  if head -c 2 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } >"$file.spdx"
  else
    { echo "$line"; cat "$file"; } >"$file.spdx"
  fi
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
  echo "added: $file"
done
