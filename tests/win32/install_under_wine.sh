#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as a user runs it, under Wine: a silent per-user
# install puts the program, its tones and the installed-copy marker in the
# user's programs folder, a Start-menu entry, the tel: link handler and an
# uninstall entry; the uninstaller takes them away and leaves the user's
# phone book in %APPDATA%\Kalvoro alone.
# Usage: install_under_wine.sh INSTALLER
set -euo pipefail
installer=$1
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
[ -f "$installer" ] || { echo "SKIP: no installer (makensis not installed)"; exit 77; }

work=$(mktemp -d)
cleanup() {
  [ -n "${own_prefix:-}" ] && WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$work/prefix"
  own_prefix=$WINEPREFIX
fi
wineboot -i >/dev/null 2>&1 || true
user_dir() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_app_data=$(user_dir LOCALAPPDATA)
app_data=$(user_dir APPDATA)
[ -d "$local_app_data" ] && [ -d "$app_data" ] || fail "no user folders in the prefix"
target="$local_app_data/Programs/Kalvoro"
start_menu="$app_data/Microsoft/Windows/Start Menu/Programs/Kalvoro.lnk"
# A phone book the user already has: it must outlive the uninstall.
mkdir -p "$app_data/Kalvoro"
printf '[Memory]\r\nAda=5551234\r\n' >"$app_data/Kalvoro/Kalvoro.mem"

echo "== install"
wine "$(winepath -w "$installer")" /S
for _ in $(seq 300); do [ -f "$target/uninstall.exe" ] && break; sleep 0.1; done
for f in kalvoro.exe 0.wav 9.wav A.wav D.wav H.wav K.wav '#.wav' installed-copy LICENSE.txt THIRD-PARTY-NOTICES.txt \
  uninstall.exe; do
  [ -f "$target/$f" ] || fail "not installed: $f"
done
[ -f "$start_menu" ] || fail "no Start-menu entry"
command=$(wine reg query 'HKCU\Software\Classes\tel\shell\open\command' /ve 2>/dev/null | tr -d '\r')
[[ "$command" == *'Programs\Kalvoro\kalvoro.exe" "%1"'* ]] || fail "tel: handler: $command"
wine reg query 'HKCU\Software\Classes\tel' /v 'URL Protocol' >/dev/null 2>&1 || fail "tel: is no URL protocol"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoro' /v DisplayName >/dev/null 2>&1 \
  || fail "no uninstall entry"

echo "== uninstall"
wine "$(winepath -w "$target/uninstall.exe")" /S
# The uninstaller runs a copy of itself and returns at once; its last step
# takes the uninstall entry away, after the folder and the Start-menu entry.
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  [ ! -e "$target" ] && [ ! -e "$start_menu" ] &&
    ! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoro' >/dev/null 2>&1 && break
  sleep 0.1
done
[ ! -e "$target" ] || fail "left behind: $(ls -A "$target")"
[ ! -e "$start_menu" ] || fail "the Start-menu entry stayed"
wine reg query 'HKCU\Software\Classes\tel' >/dev/null 2>&1 && fail "the tel: handler stayed"
[ "$(cat "$app_data/Kalvoro/Kalvoro.mem")" = $'[Memory]\r\nAda=5551234\r' ] || fail "the user's phone book was touched"
rm -rf "$app_data/Kalvoro"
echo "PASS"
