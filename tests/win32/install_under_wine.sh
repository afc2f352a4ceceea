#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as a user runs it, under Wine: a silent per-user
# install puts the program, its tones and the installed-copy marker in the
# user's programs folder, a Start-menu entry, the tel: link handler and an
# uninstall entry; the uninstaller takes them away and leaves the user's
# phone book in %APPDATA%\Kalvoro alone. A tel: handler the user had before
# the install is the handler again after the uninstall, even when Kalvoro was
# installed twice over it; without one, no tel: key is left.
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

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoro'
tel='HKCU\Software\Classes\tel'
# One value of a key ("" for its default), or nothing when it is not there.
reg_value() {
  local key=$1 name=${2:-} out
  if [ -z "$name" ]; then
    out=$(wine reg query "$key" /ve 2>/dev/null | tr -d '\r') || return 0
    sed -n 's/^ *(Default) *REG_SZ *//p' <<<"$out"
  else
    out=$(wine reg query "$key" /v "$name" 2>/dev/null | tr -d '\r') || return 0
    awk -v n="$name" 'index($0, "    " n "    ") == 1 { sub(/^ *[^ ].*REG_SZ */, ""); print }' <<<"$out"
  fi
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }

install() {
  wine "$(winepath -w "$installer")" /S
  for _ in $(seq 300); do [ -f "$target/uninstall.exe" ] && break; sleep 0.1; done
}

uninstall() {
  wine "$(winepath -w "$target/uninstall.exe")" /S
  # The uninstaller runs a copy of itself and returns at once; its last step
  # takes the uninstall entry away, after the folder and the Start-menu entry.
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ ! -e "$target" ] && [ ! -e "$start_menu" ] && ! has_key "$uninstall_key" && break
    sleep 0.1
  done
}

checks_installed() {
  for f in kalvoro.exe 0.wav 9.wav A.wav D.wav H.wav K.wav '#.wav' installed-copy LICENSE.txt THIRD-PARTY-NOTICES.txt \
    uninstall.exe; do
    [ -f "$target/$f" ] || fail "not installed: $f"
  done
  [ -f "$start_menu" ] || fail "no Start-menu entry"
  command=$(reg_value "$tel\shell\open\command")
  [[ "$command" == *'Programs\Kalvoro\kalvoro.exe" "%1"' ]] || fail "tel: handler: $command"
  has_key "$tel" && wine reg query "$tel" /v 'URL Protocol' >/dev/null 2>&1 || fail "tel: is no URL protocol"
  [ "$(reg_value "$uninstall_key" DisplayName)" = Kalvoro ] || fail "no uninstall entry"
  # Listed as a program that can take tel: links, through its own class.
  [ "$(reg_value 'HKCU\Software\RegisteredApplications' Kalvoro)" = 'Software\Kalvoro\Capabilities' ] ||
    fail "not a registered application"
  [ "$(reg_value 'HKCU\Software\Kalvoro\Capabilities\URLAssociations' tel)" = Kalvoro.tel ] ||
    fail "no tel: capability"
  [[ "$(reg_value 'HKCU\Software\Classes\Kalvoro.tel\shell\open\command')" == *'kalvoro.exe" "%1"' ]] ||
    fail "no Kalvoro.tel class"
}

checks_uninstalled() {
  [ ! -e "$target" ] || fail "left behind: $(ls -A "$target")"
  [ ! -e "$start_menu" ] || fail "the Start-menu entry stayed"
  ! has_key "$uninstall_key" || fail "the uninstall entry stayed"
  ! has_key 'HKCU\Software\Kalvoro' || fail "Kalvoro's key stayed"
  ! has_key 'HKCU\Software\Classes\Kalvoro.tel' || fail "the Kalvoro.tel class stayed"
  [ -z "$(reg_value 'HKCU\Software\RegisteredApplications' Kalvoro)" ] || fail "still a registered application"
  [ "$(cat "$app_data/Kalvoro/Kalvoro.mem")" = $'[Memory]\r\nAda=5551234\r' ] || fail "the user's phone book was touched"
}

echo "== install"
install
checks_installed

echo "== uninstall"
uninstall
checks_uninstalled
has_key "$tel" && fail "a tel: key is left where the user had none"

echo "== the user's own tel: handler, installed over twice"
other='"C:\Phone\phone.exe" "%1"'
wine reg add "$tel" /ve /d 'URL:Phone' /f >/dev/null 2>&1
wine reg add "$tel" /v 'URL Protocol' /d '' /f >/dev/null 2>&1
wine reg add "$tel\shell\open\command" /ve /d "$other" /f >/dev/null 2>&1
[ "$(reg_value "$tel\shell\open\command")" = "$other" ] || fail "the test could not set a handler"
install
install
checks_installed
uninstall
checks_uninstalled
[ "$(reg_value "$tel\shell\open\command")" = "$other" ] ||
  fail "the user's tel: handler is not back: $(reg_value "$tel\shell\open\command")"
[ "$(reg_value "$tel")" = 'URL:Phone' ] || fail "the tel: key's name is not back: $(reg_value "$tel")"
wine reg query "$tel" /v 'URL Protocol' >/dev/null 2>&1 || fail "tel: is no longer a URL protocol"
has_key "$tel\DefaultIcon" && fail "Kalvoro's icon stayed on the user's handler"
wine reg delete "$tel" /f >/dev/null 2>&1
rm -rf "$app_data/Kalvoro"
echo "PASS"
