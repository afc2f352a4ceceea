#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a windows' test (keys, geometry) under Wine on a private virtual display, in a
# prefix of its own: Wine's desktop process belongs to the prefix and draws on
# the display it was started with, and without one no window can be made.
# Usage: window_keys_under_wine.sh TEST-PROGRAM [GTEST-ARGS...]
set -euo pipefail
program=$1
shift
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
wine "$program" "$@"
