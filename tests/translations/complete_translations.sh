#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a translation lacks a text of the sources: each .ts file is
# brought up to date with the sources in a scratch copy, and every text that
# then has no finished translation is listed. Fails as well when a translated
# caption moves its shortcut: a caption with "&" keeps it on the same letter in
# every language (Alt+K presses Ok, whatever the window's language).
# Fails too on a file with texts that the list of translated sources leaves out.
# Usage: complete_translations.sh LUPDATE SOURCE-LIST INCLUDE-DIR TS-FILE...
set -euo pipefail
lupdate=$1
sources=$2
include=$3
shift 3

# A file of the tree that marks texts for translation (the windows' forms, a
# tr() or translate() call, a QT_TRANSLATE_NOOP) and is not in the list would
# be left out of the catalogue. The Windows face only reads the catalogue.
unlisted=$(cd "$include" && git grep --untracked -l -E 'QT_TRANSLATE_NOOP|QT_TR_NOOP|\btr\(|translate\(' \
  -- '*.cpp' '*.h' ':!tests' ':!bench' ':!win32' ':!build*'; cd "$include" && git ls-files -co --exclude-standard '*.ui')
for file in $unlisted; do
  grep -qxF "$include/$file" "$sources" || { echo "not in the translated sources: $file" >&2; exit 1; }
done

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
  # The shortcut letter of a caption ("&&" is a plain "&"), upper-cased.
  moved=$(awk '
    function shortcut(text,   i, c) {
      gsub(/&amp;&amp;/, "", text)
      i = index(text, "&amp;")
      c = i ? substr(text, i + 5, 1) : ""
      return c ~ /[[:alnum:]]/ ? toupper(c) : ""
    }
    /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
    /<translation[ >]/ && !/type="unfinished"/ {
      translation = $0; sub(/.*<translation[^>]*>/, "", translation); sub(/<\/translation>.*/, "", translation)
      want = shortcut(source)
      if (want != "" && shortcut(translation) != want) print "  " source " -> " translation
    }
  ' "$copy")
  if [ -n "$missing" ]; then
    echo "$(basename "$ts") lacks a translation of:" >&2
    echo "$missing" >&2
    status=1
  fi
  if [ -n "$moved" ]; then
    echo "$(basename "$ts") moves the shortcut of:" >&2
    echo "$moved" >&2
    status=1
  fi
  if [ -z "$missing" ] && [ -z "$moved" ]; then
    echo "$(basename "$ts"): $(grep -c '<message' "$copy") texts, all translated"
  fi
done
exit $status
