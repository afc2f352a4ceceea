#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Uninstalling while the installed Kalvoro runs, under Wine: nothing is
# removed, the uninstall entry stays and the uninstaller ends with status 2
# (interactively it asks the user to close Kalvoro and try again); once the
# window is closed, the uninstall takes everything away.
# Usage: uninstall_running_under_wine.sh INSTALLER
set -euo pipefail
installer=$1
for tool in wine wineboot wineserver Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$installer" ] || { echo "SKIP: no installer (makensis not installed)"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private display, the next free one.
display=110
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
xprop -root >/dev/null 2>&1 || fail "Xvfb did not start: $(tail -3 "$work/xvfb.log")"

# A prefix of the test's own: Wine's desktop draws on the display it began with.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >"$work/wineboot.log" 2>&1 || true
local_app_data=$(winepath -u "$(wine cmd /c echo "%LOCALAPPDATA%" 2>/dev/null | tr -d '\r')" 2>/dev/null)
target="$local_app_data/Programs/Kalvoro"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoro'

echo "== install"
wine "$(winepath -w "$installer")" /S
for _ in $(seq 300); do [ -f "$target/uninstall.exe" ] && break; sleep 0.1; done
[ -f "$target/kalvoro.exe" ] || fail "not installed"

echo "== Kalvoro runs"
wine "$target/kalvoro.exe" >"$work/kalvoro.log" 2>&1 &
app=$!
pids+=($app)
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kalvoro$' | head -1) || true
[ -n "$win" ] || fail "no window"

echo "== uninstall while it runs"
# In place (_?=), so the uninstaller's own status is the one seen.
status=0
wine "$(winepath -w "$target/uninstall.exe")" /S "_?=$(winepath -w "$target")" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller ended with status $status, not 2"
for f in kalvoro.exe 1.wav installed-copy LICENSE.txt uninstall.exe; do
  [ -f "$target/$f" ] || fail "removed while Kalvoro runs: $f"
done
wine reg query "$uninstall_key" /v DisplayName >/dev/null 2>&1 || fail "the uninstall entry is gone"
wine reg query 'HKCU\Software\Classes\tel\shell\open\command' >/dev/null 2>&1 || fail "the tel: handler is gone"
kill -0 "$app" 2>/dev/null || fail "Kalvoro was ended"
[ -n "$(xdotool search --onlyvisible --name '^Kalvoro$')" ] || fail "the window is gone"

echo "== closed, then uninstalled"
timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Kalvoro did not close on Escape"
wine "$(winepath -w "$target/uninstall.exe")" /S
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  [ ! -e "$target" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1 && break
  sleep 0.1
done
[ ! -e "$target" ] || fail "left behind: $(ls -A "$target")"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry stayed"
echo "PASS"
