#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's windows under Wine, as a user meets them and as
# window_probe.exe reads them back: a number with "#" handed to the running
# window, the Memory list's size and its keyboard focus after the item editor,
# an error box and the Delete question, the editor's button pictures and the
# balloon hint's place, colour and shadow, the About box's version and
# licence. Every check runs; the test fails
# when any did.
# Usage: face_under_wine.sh PROGRAM-DIR PROBE
# PROGRAM-DIR holds kalvoro.exe and its tone files; PROBE is window_probe.exe.
set -euo pipefail
probe_exe=$2

for tool in wine Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
program_dir="$work/program"
mkdir -p "$program_dir"
cp "$1"/kalvoro.exe "$1"/*.wav "$program_dir/"
cp "$probe_exe" "$work/window_probe.exe"
book="$program_dir/Kalvoro.mem"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${own_prefix:-}" ] && WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
shot() {
  if command -v import >/dev/null; then
    import -window root "${TMPDIR:-/tmp}/face_under_wine-$1.png" 2>/dev/null &&
      echo "  screen: ${TMPDIR:-/tmp}/face_under_wine-$1.png" >&2
  fi
}
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  shot "failure$failures"
}
die() {
  fail "$*"
  exit 1
}
step() { echo "== $*"; }
probe() { timeout 30 wine "$work/window_probe.exe" "$@" 2>/dev/null | tr -d '\r' || true; }
# One field of the probe's line: field memory focus.
field() { probe "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
window_of() { timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -1; }
key_to() {
  # A window that cannot take the focus now is a failure for the checks to find.
  timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || true
  shift
  xdotool key "$@"
  sleep 0.5
}
# Clicks at x,y of the client area of a window.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync "$((X + $2))" "$((Y + $3))" click 1
  sleep 0.5
}

step "virtual display"
# A display number another server holds (its lock may be in another /tmp)
# makes Xvfb end at once: the next one is tried.
display=95
started=""
for _ in $(seq 20); do
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    DISPLAY=":$display" xprop -root >/dev/null 2>&1 && started=yes && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$xvfb" 2>/dev/null || true
  display=$((display + 1))
done
[ -n "$started" ] || die "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
pids+=($xvfb)
export DISPLAY=":$display"

step "Wine"
export WINEDEBUG=-all
# A prefix of the test's own: Wine's desktop process draws on the display
# it was started with.
export WINEPREFIX="$work/prefix"
own_prefix=$WINEPREFIX
wineboot -i >"$work/wineboot.log" 2>&1 || true

step "first start"
wine "$program_dir/kalvoro.exe" >"$work/kalvoro.log" 2>&1 &
app=$!
pids+=($app)
win=$(window_of '^Kalvoro$') || true
[ -n "$win" ] || die "no window"
sleep 1

step "a number with # handed to the running window"
for row in 'tel:*21*555%23=*21*555+' '#31#5550123=+31+5550123' 'tel:+1-555-0123=15550123'; do
  argument=${row%%=*} expected=${row#*=}
  key_to "$win" Delete  # CLEAR
  wine "$program_dir/kalvoro.exe" "$argument" >"$work/second.log" 2>&1 || fail "second start with $argument failed"
  shown=$(field display display)
  [ "$shown" = "'$expected'" ] || fail "handed $argument, the display shows $shown, not '$expected'"
done
[ "$(xdotool search --onlyvisible --name '^Kalvoro$' | wc -l)" -eq 1 ] || fail "a second window opened"
key_to "$win" Delete

step "an error box over an empty Memory list"
key_to "$win" m
mem=$(window_of '^Memory$') || true
[ -n "$mem" ] || die "no Memory dialog"
click_in "$mem" 55 275  # Edit, on an empty list: "List index out of bounds"
sleep 0.5
[ "$(field memory focus)" != list ] || fail "the error box did not take the focus"
xdotool key Return  # closes the error box
sleep 0.5
focus=$(field memory focus)
[ "$focus" = list ] || fail "after the error box the focus is on $focus, not on the list"
key_to "$mem" Escape
gone=""
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Memory$')" ] && gone=yes && break
  sleep 0.2
done
[ -n "$gone" ] || die "Escape did not close the Memory dialog"

step "the Memory list: its size, and its focus after the item editor and the Delete question"
printf '[Memory]\r\nAda=1\r\nBob=2\r\nCyd=3\r\n' >"$book"
key_to "$win" m
mem=$(window_of '^Memory$') || true
[ -n "$mem" ] || die "no Memory dialog the second time"
for _ in $(seq 50); do [[ "$(probe memory)" == size=* ]] && break; sleep 0.2; done
read -r -a seen <<<"$(probe memory)"
for want in size=201x251 item=13 lines=19 rest=0 selected=0 focus=list; do
  [[ " ${seen[*]} " == *" $want "* ]] || fail "Memory list: want $want, got ${seen[*]}"
done
click_in "$mem" 55 275  # Edit
item=$(window_of '^Memory item$') || true
[ -n "$item" ] || die "no item editor"
sleep 0.5

step "the item editor's pictures"
read -r -a seen <<<"$(probe editor)"
echo "  ${seen[*]}"
ok_green=$(printf '%s\n' "${seen[@]}" | sed -n 's/^ok_green=//p')
cancel_red=$(printf '%s\n' "${seen[@]}" | sed -n 's/^cancel_red=//p')
# The tick is about 60 green pixels at its size, the cross about 80 red.
[ "${ok_green:-0}" -ge 30 ] || fail "Ok shows no green tick (${ok_green:-?} green pixels)"
[ "${cancel_red:-0}" -ge 30 ] || fail "Cancel shows no red cross (${cancel_red:-?} red pixels)"
shot editor

key_to "$item" Escape
focus=$(field memory focus)
[ "$focus" = list ] || fail "after the item editor the focus is on $focus, not on the list"
key_to "$mem" Down
[ "$(field memory selected)" = 1 ] || fail "Down after the item editor did not move to the second name"
key_to "$mem" Delete  # "Delete Bob?", No is the default
[ "$(field memory focus)" != list ] || fail "the Delete question did not take the focus"
xdotool key Return
sleep 0.5
focus=$(field memory focus)
[ "$focus" = list ] || fail "after the Delete question the focus is on $focus, not on the list"
key_to "$mem" Down
[ "$(field memory selected)" = 2 ] || fail "Down after the Delete question did not move to the third name"
[ "$(grep -c = "$book")" = 3 ] || fail "answering No deleted a name"
key_to "$mem" Escape

step "the balloon hint: below and right of the pointer, pale yellow, shadowed"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --sync "$((X + 200))" "$((Y + 60))"  # on CLEAR
sleep 0.2
xdotool mousemove --sync "$((X + 202))" "$((Y + 61))"
hint=""
for _ in $(seq 30); do
  hint=$(probe hint)
  [[ "$hint" == hint=* ]] && break
  sleep 0.2
done
echo "  $hint"
shot hint
if [[ "$hint" != hint=* ]]; then
  fail "no balloon hint over CLEAR"
else
  read -r -a seen <<<"$hint"
  value() { printf '%s\n' "${seen[@]}" | sed -n "s/^$1=//p"; }
  IFS=, read -r hx hy hw hh <<<"$(value hint)"
  IFS=, read -r px py <<<"$(value pointer)"
  [ "$hy" -gt "$py" ] && [ "$hx" -ge "$((px - 2))" ] || fail "the hint is not below and right of the pointer: $hint"
  # The system's tooltip colour as Windows defines it; Wine's theme says white.
  [ "$(value back)" = ffffe1 ] || fail "the hint is not pale yellow: $hint"
  # A stipple over the light window has every other pixel dark: about 50.
  [ "$(value shadow)" -ge 30 ] || fail "the hint has no shadow: $hint"
fi

step "the About box: the version, the licence and where its text is"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --sync "$((X + 175))" "$((Y + 124))" click --repeat 2 --delay 80 1
sleep 1
about=$(probe about)
version=$(sed -n 's/^project(Kalvoro VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[[ "$about" == "about=Kalvoro $version|"* ]] || fail "the About box does not say the version $version: $about"
[[ "$about" == *"GPL-3.0-or-later"* ]] || fail "the About box does not name the licence: $about"
[[ "$about" == *'\LICENSE.txt' ]] || fail "the About box does not say where the licence is: $about"
xdotool key Return
sleep 0.5

step "Escape ends the program"
key_to "$win" Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Escape did not end the program"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "PASS"
