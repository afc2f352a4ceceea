#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt and the Windows Memory dialogs, given the same phone book (Czech
# letters, mixed case, digits, an apostrophe, a hyphen), list it in the same
# order: the Qt dialog offscreen, the Windows one under Wine on a private
# display, each in a neutral and in a Czech session.
# Usage: memory_order_under_wine.sh WINDOWS-PROBE LINUX-PROBE
set -euo pipefail
windows_probe=$1
linux_probe=${2:-}
[ -n "$linux_probe" ] && [ -x "$linux_probe" ] || { echo "SKIP: no Linux build's memory_list_probe"; exit 77; }
for tool in wine wineboot wineserver Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=95
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
xprop -root >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wineboot -i >"$work/wineboot.log" 2>&1 || true

book="$work/Kalvoro.mem"
{
  printf '[Memory]\r\n'
  for name in 'Zdeněk' 'čapek' 'Cyril' 'chalupa' 'Hana' 'Ivan' 'Šimon' 'sára' 'Řehoř' 'robert' 'Žofie' 'zita' \
    '007 Agent' '112' '2 Pavel' 'Anna' 'anna' 'Ádám' "O'Brien" 'Ostrava' 'Ondra-Novák' 'Eva' 'Émile'; do
    printf '%s=1\r\n' "$name"
  done
} >"$book"

failed=0
for lang in C.UTF-8 cs_CZ.UTF-8; do
  # Wine's session takes its language when it starts.
  wineserver -w
  LANG=$lang LC_ALL=$lang QT_QPA_PLATFORM=offscreen "$linux_probe" "$book" "$work/qt-$lang.txt"
  LANG=$lang LC_ALL=$lang wine "$windows_probe" "$(winepath -w "$book")" "$(winepath -w "$work/win-$lang.txt")"
  if ! cmp -s "$work/qt-$lang.txt" "$work/win-$lang.txt"; then
    echo "FAIL: in $lang the two dialogs list the book differently (Qt, Windows):" >&2
    diff "$work/qt-$lang.txt" "$work/win-$lang.txt" >&2 || true
    failed=1
  fi
  [ "$(wc -l <"$work/qt-$lang.txt")" -eq 23 ] || { echo "FAIL: $lang listed $(wc -l <"$work/qt-$lang.txt") names" >&2; failed=1; }
  echo "$lang: $(tr '\n' '|' <"$work/qt-$lang.txt")"
done
# Each session's language reached both lists: Č sorts with C in one and after it in the other.
if cmp -s "$work/qt-C.UTF-8.txt" "$work/qt-cs_CZ.UTF-8.txt"; then
  echo "FAIL: the Czech session lists the book as the neutral one does" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
