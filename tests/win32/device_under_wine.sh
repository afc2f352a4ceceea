#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The output device on Windows, under Wine, through a private PulseAudio
# server with two null sinks: --list-devices lists Wine's endpoints for both;
# --device sends to the second alone; a missing --device ends with its line;
# the Settings dialog (F2) lists them, and its choice, stored in Kalvoro.ini
# beside the portable program, is where --send then plays.
# Usage: device_under_wine.sh PROGRAM-DIR DECODER
set -euo pipefail
decode=$2

work=$(mktemp -d)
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
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do sed "s|^|  $(basename "$log"): |" "$log" | tail -20 >&2; done
  exit 1
}
step() { echo "== $*"; }

for tool in wine Xvfb xdotool xprop pulseaudio parec pacat pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

step "private PulseAudio with two sinks"
runtime="$work/runtime"
mkdir -p "$runtime/pulse"
chmod 700 "$runtime"
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native
load-module module-null-sink sink_name=first rate=48000 channels=1 sink_properties='device.description="First Sink"'
load-module module-null-sink sink_name=second rate=48000 channels=1 sink_properties='device.description="Second Sink"'
set-default-sink first
PA
export XDG_RUNTIME_DIR="$runtime" PULSE_SERVER="unix:$runtime/pulse/native"
pulseaudio --daemonize=no --system=false -n -F "$work/server.pa" --exit-idle-time=-1 --enable-memfd=no \
  --use-pid-file=no >"$work/pulseaudio.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
for sink in first second; do
  pacat --playback --device="$sink" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 </dev/zero \
    >/dev/null 2>&1 &
  pids+=($!)
  parec --device="$sink.monitor" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 \
    >"$work/$sink.raw" &
  pids+=($!)
done

step "virtual display"
display=95
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done

step "Wine"
export WINEDEBUG=-all WINEPREFIX="$work/prefix"
own_prefix=$WINEPREFIX
wineboot -i >"$work/wineboot.log" 2>&1 || true

size() { stat -c %s "$work/$1.raw"; }
# Sends with the given options; what each sink heard meanwhile. Under Wine
# on a busy machine a first start can leave its stream silent as a whole:
# sent again (twice at most) only when neither sink heard anything.
send() {
  local attempt
  for attempt in 1 2 3; do
    send_once "$@"
    [ -n "$heard_first$heard_second" ] && return 0
    echo "  nothing heard on either sink: sent again"
  done
}
send_once() {
  local first_from second_from
  first_from=$(size first)
  second_from=$(size second)
  timeout 60 wine "$program_dir/kalvoro.exe" "$@" >"$work/send.log" 2>&1 || fail "--send $*: $(cat "$work/send.log")"
  sleep 0.5
  heard_first=$("$decode" "$work/first.raw" "$first_from")
  heard_second=$("$decode" "$work/second.raw" "$second_from")
  recorded="first $first_from..$(size first), second $second_from..$(size second) bytes"
}

step "--list-devices"
timeout 60 wine "$program_dir/kalvoro.exe" --list-devices >"$work/list.log" 2>/dev/null || fail "--list-devices failed"
second_id=$(grep -a $'\tSecond Sink' "$work/list.log" | cut -f1)
[ -n "$second_id" ] && grep -aq $'\tFirst Sink' "$work/list.log" || fail "listed: $(cat -A "$work/list.log")"

step "--device: the second sink alone"
send --device "$second_id" --send 123
[ "$heard_second" = "123" ] && [ -z "$heard_first" ] || fail "second heard '$heard_second', first '$heard_first' ($recorded)"

step "--device that is not there"
status=0
wine "$program_dir/kalvoro.exe" --device nothing-here --send 1 >"$work/missing.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -qF "kalvoro: No sound output: the output device nothing-here is not connected" \
  "$work/missing.log" || fail "status $status: $(cat "$work/missing.log")"

step "Settings dialog: the second sink chosen with the keyboard"
wine "$program_dir/kalvoro.exe" >"$work/kalvoro.log" 2>&1 &
app=$!
pids+=($app)
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kalvoro$' | head -1) || true
[ -n "$win" ] || fail "no window"
sleep 1
# Each opening shows the row stored last and lists Wine's endpoints in its
# own order: one row further down each time, OK with Enter, until the file
# holds the second sink.
chosen=""
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$win"
  xdotool key F2
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Settings$' | head -1) || true
  [ -n "$dialog" ] || fail "F2 opened no Settings dialog"
  sleep 2  # the devices come in
  xdotool windowfocus --sync "$dialog"
  xdotool key Down
  sleep 0.2
  xdotool key Return
  for _ in $(seq 30); do [ -z "$(xdotool search --onlyvisible --name '^Settings$')" ] && break; sleep 0.1; done
  chosen=$(tr -d '\r' <"$program_dir/Kalvoro.ini" 2>/dev/null | sed -n 's/^OutputDevice=//p')
  [ "$chosen" = "$second_id" ] && break
done
[ "$chosen" = "$second_id" ] || fail "Kalvoro.ini holds '$(cat -A "$program_dir/Kalvoro.ini")'"
[ ! -e "$program_dir/Kalvoro.mem" ] || fail "the phone book was touched"
xdotool windowfocus --sync "$win"
xdotool key Escape

step "--send plays where Settings chose"
send --send 456
[ "$heard_second" = "456" ] && [ -z "$heard_first" ] || fail "second heard '$heard_second', first '$heard_first' ($recorded)"
echo "PASS"
