#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program as a user meets it under Wine: on a private virtual
# display and a private PulseAudio server, type a number with the keyboard,
# dial it with Enter and decode what reached the server's sink; then click a
# number on the keypad and dial it with RE/DIAL; then hand a tel: link to the
# running window from a second start; --send from the command line; and the
# windows in Czech.
# Usage: dial_under_wine.sh PROGRAM-DIR DECODER
# PROGRAM-DIR holds kalvoro.exe and its tone files.
set -euo pipefail
decode=$2

work=$(mktemp -d)
# A copy of its own: the phone book is kept beside the program.
program_dir="$work/program"
mkdir -p "$program_dir"
cp "$1"/kalvoro.exe "$1"/*.wav "$program_dir/"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${own_prefix:-}" ] && WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  [ -n "${KALVORO_E2E_HOLD:-}" ] && echo "HOLD $work" && sleep "$KALVORO_E2E_HOLD"
  echo "FAIL: $*" >&2
  # What the screen showed, for the one who reads the failure.
  if command -v import >/dev/null && [ -n "${DISPLAY:-}" ]; then
    import -window root "${TMPDIR:-/tmp}/dial_under_wine-failure.png" 2>/dev/null &&
      echo "  screen: ${TMPDIR:-/tmp}/dial_under_wine-failure.png" >&2
  fi
  for log in "$work"/*.log; do sed "s|^|  $(basename "$log"): |" "$log" | tail -20 >&2; done
  exit 1
}
step() { echo "== $*"; }

for tool in wine Xvfb xdotool xprop pulseaudio parec pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

step "private PulseAudio"
runtime="$work/runtime"
mkdir -p "$runtime/pulse"
chmod 700 "$runtime"
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native
load-module module-null-sink sink_name=kalvoro_test rate=48000 channels=1
set-default-sink kalvoro_test
PA
export XDG_RUNTIME_DIR="$runtime" PULSE_SERVER="unix:$runtime/pulse/native"
# At the debug level its log shows every time a stream ran dry.
pulseaudio --daemonize=no --system=false -n -F "$work/server.pa" --exit-idle-time=-1 --enable-memfd=no \
  --use-pid-file=no -vvvv --log-target=file:"$work/server.txt" >"$work/pulseaudio.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
# A monitor records silence unless something keeps the sink running: a quiet
# low-latency stream of our own does.
pacat --playback --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 </dev/zero >/dev/null 2>&1 &
pids+=($!)
audio="$work/heard.raw"
parec --device=kalvoro_test.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 >"$audio" &
pids+=($!)

step "virtual display"
display=95
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
xprop -root >/dev/null 2>&1 || fail "Xvfb did not start"

step "Wine"
export WINEDEBUG=-all
# A prefix of the test's own: Wine's desktop process belongs to the prefix and
# draws on the display it was started with, so a prefix shared with tests run
# without a display would show no window here.
export WINEPREFIX="$work/prefix"
own_prefix=$WINEPREFIX
wineboot -i >"$work/wineboot.log" 2>&1 || true

audio_size() { stat -c %s "$audio"; }
heard_since() { "$decode" "$audio" "$1"; }
underruns() { grep -c "Implicit underrun of" "$work/server.txt" 2>/dev/null || true; }
# Runs the action that dials, waits for the pass and checks what was heard.
# Under Wine the server's stream is fed by a thread of Wine's inside the
# program, which holds only a few milliseconds: a busy machine can run it dry
# and split a tone. Only then, when the server logged it, is the number
# dialed again with Enter (a redial), at most twice.
expect_heard() {
  local expected=$1 seconds=$2
  shift 2
  local attempt before runs heard
  for attempt in 1 2 3; do
    before=$(audio_size)
    runs=$(underruns)
    "$@"
    sleep "$seconds"
    heard=$(heard_since "$before")
    [ "$heard" = "$expected" ] && return 0
    [ "$(underruns)" -gt "$runs" ] || fail "expected $expected, heard '$heard'"
    echo "  heard '$heard' while the server's stream ran dry: dialed again"
    set -- redial
  done
  fail "expected $expected, heard '$heard', the server's stream ran dry every time"
}
redial() { xdotool windowfocus --sync "$win"; xdotool key Return; }
window_of() { timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -1; }

step "first start"
wine "$program_dir/kalvoro.exe" >"$work/kalvoro.log" 2>&1 &
app=$!
pids+=($app)
win=$(window_of '^Kalvoro$') || true
[ -n "$win" ] || fail "no window"
sleep 1

step "typed and dialed with Enter"
xdotool windowfocus --sync "$win"
xdotool type --delay 60 "1470*+ab"
expect_heard "1470*#AB" 4 xdotool key Return

step "clicked on the keypad, dialed with RE/DIAL"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area's origin: the window's place less its frame, if any.
click() { xdotool mousemove --sync "$((X + $1))" "$((Y + $2))" click 1; sleep 0.2; }
for key in "20 60" "44 84" "68 108" "92 132"; do click $key; done  # 1 5 9 D
expect_heard "159D" 3 click 144 60  # RE/DIAL

step "redial with an empty display"
expect_heard "159D" 3 redial

step "phone book: add an entry, pick it, hear it"
xdotool windowfocus --sync "$win"
xdotool key m
mem=$(window_of '^Memory$') || true
[ -n "$mem" ] || fail "no Memory dialog"
eval "$(xdotool getwindowgeometry --shell "$mem")"
click 23 275  # the green plus
item=$(window_of '^Memory item$') || true
[ -n "$item" ] || fail "no item editor"
sleep 0.5
xdotool type --delay 60 "Ada"
xdotool key Return  # on to the number
sleep 0.3
xdotool type --delay 60 "555x1234"  # x is no key: refused
xdotool key Return  # on to Ok
sleep 0.3
xdotool key Return  # Ok
book="$program_dir/Kalvoro.mem"
for _ in $(seq 50); do [ -s "$book" ] && break; sleep 0.1; done
[ "$(cat "$book" 2>/dev/null)" = $'[Memory]\r\nAda=5551234\r' ] || fail "phone book holds: $(cat -A "$book" 2>/dev/null)"
pick() { xdotool windowfocus --sync "$mem"; xdotool key Return; }  # picks the selected name: dialed at once
expect_heard "5551234" 3 pick

step "second start with a tel: link"
wine "$program_dir/kalvoro.exe" 'tel:+1-555-0123' >"$work/second.log" 2>&1 || fail "second start failed"
[ "$(xdotool search --onlyvisible --name '^Kalvoro$' | wc -l)" -eq 1 ] || fail "a second window opened"
kill -0 "$app" || fail "the first window ended"
expect_heard "15550123" 4 redial  # what the running window got from tel:+1-555-0123

step "Escape ends the program"
xdotool windowfocus --sync "$win"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Escape did not end the program"

step "--send from the command line, no window"
# Ends once the last tone has been heard: what it played is all at the sink
# when it returns. Dialed again only where the server's stream ran dry.
for attempt in 1 2 3; do
  before=$(audio_size)
  runs=$(underruns)
  status=0
  timeout 60 wine "$program_dir/kalvoro.exe" --delay 20 --send '12,3#' >"$work/send.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "--send ended with status $status: $(cat "$work/send.log")"
  sleep 0.3
  heard=$(heard_since "$before")
  [ "$heard" = "123#" ] && break
  [ "$(underruns)" -gt "$runs" ] && [ "$attempt" -lt 3 ] || fail "--send 12,3#: heard '$heard'"
  echo "  heard '$heard' while the server's stream ran dry: sent again"
done
[ -z "$(xdotool search --onlyvisible --name '^Kalvoro$' 2>/dev/null)" ] || fail "--send opened a window"
status=0
wine "$program_dir/kalvoro.exe" --send '1/2' >"$work/send.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -qF 'kalvoro: Cannot dial "/", character 2 of the sequence' "$work/send.log" ||
  fail "--send 1/2 ended with status $status: $(cat "$work/send.log")"

step "in Czech"
# The language is Wine's session's: a new session, started in Czech.
wineserver -w
LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 wine "$program_dir/kalvoro.exe" >"$work/czech.log" 2>&1 &
app=$!
pids+=($app)
win=$(window_of '^Kalvoro$') || true
[ -n "$win" ] || fail "no window in Czech"
xdotool windowfocus --sync "$win"
xdotool key m
# "Paměť", the Memory dialog's Czech title (matched without its non-ASCII letters).
mem=$(window_of '^Pam..?.?.?$') || true
[ -n "$mem" ] || fail "no Czech Memory dialog: $(xdotool search --onlyvisible --name . getwindowname %@ | tr '\n' '|')"
[ "$(xdotool getwindowname "$mem")" = "Paměť" ] || fail "the Memory dialog is titled '$(xdotool getwindowname "$mem")'"
xdotool windowfocus --sync "$mem"
xdotool key Escape
sleep 0.5
xdotool windowfocus --sync "$win"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Escape did not end the Czech program"
echo "PASS"
