#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a translation lacks a text of the sources: each .ts file is
# brought up to date with the sources in a scratch copy, and every text that
# then has no finished translation is listed.
# Usage: complete_translations.sh LUPDATE SOURCE-LIST INCLUDE-DIR TS-FILE...
set -euo pipefail
lupdate=$1
sources=$2
include=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$@"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  "$lupdate" -silent -locations none -no-obsolete -I "$include" "@$sources" -ts "$copy" >"$work/lupdate.log" 2>&1 \
    || { cat "$work/lupdate.log" >&2; exit 1; }
  # A message whose translation is unfinished or empty, with its source text.
  missing=$(awk '
    /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
    /<translation type="unfinished"/ || /<translation><\/translation>/ { print "  " source }
  ' "$copy")
  if [ -n "$missing" ]; then
    echo "$(basename "$ts") lacks a translation of:" >&2
    echo "$missing" >&2
    status=1
  else
    echo "$(basename "$ts"): $(grep -c '<message' "$copy") texts, all translated"
  fi
done
exit $status
