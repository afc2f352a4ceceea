#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A dialing trial as a desktop user meets it: the package installed, an ordinary
# user's PipeWire session (pipewire, WirePlumber, pipewire-pulse; no real-time
# priority), N busy loops beside it, and the number typed into the real window
# on a private virtual display again and again. Each dial is recorded at the
# sink's monitor and decoded. Prints every miss and the count of exact dials.
# Usage (as root, from a Release build with the package's targets built):
#   bench/sound/user_dial_trial.sh BUILD-DIR [DIALS] [BUSY-LOOPS] [NUMBER]
# Installs the package with dpkg (and leaves it installed); never passes or fails.
# With SCREENSHOT=file.png set, the screen after the last dial is saved there.
set -euo pipefail
build=$(realpath "$1")
dials=${2:-50}
loops=${3:-4}
number=${4:-1234567890ABCD*#}
# The keyboard enters # as +, the character the display draws for it.
typed=${number//#/+}
decode="$build/tests/package/decode_dtmf_raw"
[ -x "$decode" ] || { echo "no $decode: build the Release tree first" >&2; exit 2; }

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  sleep 0.5
  rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/cpack/kalvoro_*.deb)
dpkg -i "$deb" >/dev/null
echo "installed $(basename "$deb")"

user=nobody
uid=$(id -u $user)
gid=$(id -g $user)
as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
home="$work/home"
runtime="$work/runtime"
mkdir -p "$home" "$runtime"
chmod 700 "$home" "$runtime"
chown "$uid:$gid" "$home" "$runtime"
user_env=(env -i HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime")

# The user's sound session, in a private runtime folder and its own session bus.
"${as_user[@]}" "${user_env[@]}" setsid dbus-run-session -- sh -c \
  'pipewire & sleep 0.3; wireplumber & exec pipewire-pulse' >"$work/session.log" 2>&1 &
pids+=(-$!)
for _ in $(seq 100); do
  "${as_user[@]}" "${user_env[@]}" pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
"${as_user[@]}" "${user_env[@]}" pactl load-module module-null-sink sink_name=trial rate=48000 channels=1 >/dev/null
"${as_user[@]}" "${user_env[@]}" pactl set-default-sink trial
sleep 1

display=95
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done

"${as_user[@]}" "${user_env[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=xcb /usr/bin/kalvoro >"$work/app.log" 2>&1 &
pids+=($!)
app=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kalvoro$' | head -1)
xdotool windowfocus --sync "$win"

# What an idle window costs: processor time of the program and of the sound
# session's processes over 20 s, once the stream has had time to go quiet.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
session_pids=$(pgrep -u "$uid" -x 'pipewire|pipewire-pulse|wireplumber' | tr '\n' ' ')
sleep 8
idle_from=$(ticks "$app")
session_from=0
for p in $session_pids; do session_from=$((session_from + $(ticks "$p"))); done
sleep 20
idle_to=$(ticks "$app")
session_to=0
for p in $session_pids; do session_to=$((session_to + $(ticks "$p"))); done
hz=$(getconf CLK_TCK)
awk -v a=$((idle_to - idle_from)) -v s=$((session_to - session_from)) -v hz="$hz" \
  'BEGIN { printf "idle window over 20 s: Kalvoro %.2f %% of a core, the sound session %.2f %%\n", 100 * a / hz / 20, 100 * s / hz / 20 }'

# The recording starts only now: a recording stream keeps the server's graph running.
audio="$work/audio.raw"
"${as_user[@]}" "${user_env[@]}" parec --latency-msec=100 --raw --format=s16le --rate=48000 --channels=1 \
  --device=trial.monitor >"$audio" 2>"$work/parec.log" &
pids+=($!)
sleep 1

busy=()
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  busy+=($!)
done
pids+=("${busy[@]}")
echo "$dials dials of $number, $loops busy loops, load $(cut -d' ' -f1 /proc/loadavg)"
exact=0
for i in $(seq "$dials"); do
  before=$(stat -c %s "$audio")
  xdotool type --window "$win" --delay 60 "$typed"
  xdotool key --window "$win" Return
  # The pass: 16 tones at the slider's delay, and the last one played out.
  sleep "$(awk -v n=${#number} 'BEGIN { print n * 0.18 + 2.0 }')"
  heard=$("$decode" "$audio" "$before")
  if [ "$heard" = "$number" ]; then
    exact=$((exact + 1))
  else
    echo "dial $i: heard '$heard'"
  fi
done
echo "load at the end $(cut -d' ' -f1 /proc/loadavg)"
[ -z "${SCREENSHOT:-}" ] || import -window root "$SCREENSHOT"
echo "exact: $exact of $dials"
