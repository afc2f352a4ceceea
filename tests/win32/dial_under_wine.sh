#!/usr/bin/env bash
# The Windows program as a user meets it under Wine: on a private virtual
# display and a private PulseAudio server, type a number with the keyboard,
# dial it with Enter and decode what reached the server's sink; then click a
# number on the keypad and dial it with RE/DIAL; then hand a tel: link to the
# running window from a second start.
# Usage: dial_under_wine.sh PROGRAM-DIR DECODER
# PROGRAM-DIR holds kalvoro.exe and its tone files. WINEPREFIX, if set, is a
# prefix of the run's own (a wineserver may already serve it); else one is made.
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
pulseaudio --daemonize=no --system=false -n -F "$work/server.pa" --exit-idle-time=-1 --enable-memfd=no \
  --use-pid-file=no >"$work/pulseaudio.log" 2>&1 &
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
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$work/prefix"
  own_prefix=$WINEPREFIX
fi
wineboot -i >"$work/wineboot.log" 2>&1 || true

audio_size() { stat -c %s "$audio"; }
heard_since() { "$decode" "$audio" "$1"; }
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
before=$(audio_size)
xdotool type --delay 60 "1470*+ab"
xdotool key Return
sleep 4
heard=$(heard_since "$before")
[ "$heard" = "1470*#AB" ] || fail "dialed 1470*+ab, heard '$heard'"

step "clicked on the keypad, dialed with RE/DIAL"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area's origin: the window's place less its frame, if any.
click() { xdotool mousemove --sync "$((X + $1))" "$((Y + $2))" click 1; sleep 0.2; }
for key in "20 60" "44 84" "68 108" "92 132"; do click $key; done  # 1 5 9 D
before=$(audio_size)
click 144 60  # RE/DIAL
sleep 3
heard=$(heard_since "$before")
[ "$heard" = "159D" ] || fail "clicked 1 5 9 D, heard '$heard'"

step "redial with an empty display"
before=$(audio_size)
xdotool windowfocus --sync "$win"
xdotool key Return
sleep 3
heard=$(heard_since "$before")
[ "$heard" = "159D" ] || fail "redial heard '$heard'"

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
before=$(audio_size)
xdotool windowfocus --sync "$mem"
xdotool key Return  # picks the selected name: dialed at once
sleep 3
heard=$(heard_since "$before")
[ "$heard" = "5551234" ] || fail "picked Ada=5551234, heard '$heard'"

step "second start with a tel: link"
wine "$program_dir/kalvoro.exe" 'tel:+1-555-0123' >"$work/second.log" 2>&1 || fail "second start failed"
[ "$(xdotool search --onlyvisible --name '^Kalvoro$' | wc -l)" -eq 1 ] || fail "a second window opened"
kill -0 "$app" || fail "the first window ended"
xdotool windowfocus --sync "$win"
before=$(audio_size)
xdotool key Return
sleep 4
heard=$(heard_since "$before")
[ "$heard" = "15550123" ] || fail "the running window got tel:+1-555-0123, dialed '$heard'"

step "Escape ends the program"
xdotool windowfocus --sync "$win"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Escape did not end the program"
echo "PASS"
