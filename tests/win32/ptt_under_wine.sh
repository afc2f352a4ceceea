#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program keying a radio under Wine: kalvoro.exe --send --ptt
# rigctld:... keys Hamlib's dummy rig behind a Linux rigctld over TCP around
# a pass through a private PulseAudio server, while the rig is asked "t" all
# along: never keyed before, keyed for the lead-in, the tones and the tail,
# released after; the tones decode as sent. The timeline of the rig's state
# is kept in ARTIFACT-DIR beside the recording.
# Usage: ptt_under_wine.sh PROGRAM-DIR DECODER ARTIFACT-DIR
set -euo pipefail
decode=$2
artifacts=$3
mkdir -p "$artifacts"

for tool in wine rigctld pulseaudio parec pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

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
pacat --playback --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 </dev/zero >/dev/null 2>&1 &
pids+=($!)
audio="$artifacts/ptt-under-wine.raw"
parec --device=kalvoro_test.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 >"$audio" &
pids+=($!)

step "dummy rig"
port=$((20000 + RANDOM % 20000))
rigctld -m 1 -P RIG -T 127.0.0.1 -t "$port" >"$work/rigctld.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

step "Wine"
export WINEDEBUG=-all
export WINEPREFIX="$work/prefix"
own_prefix=$WINEPREFIX
wineboot -i >"$work/wineboot.log" 2>&1 || true

# The rig's state, asked every few milliseconds: "SECONDS STATE" on each change.
timeline="$artifacts/ptt-under-wine-timeline.txt"
watch_rig() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  local last="" state
  while :; do
    echo t >&3
    read -r state <&3 || exit 0
    if [ "$state" != "$last" ]; then echo "$EPOCHREALTIME $state"; last=$state; fi
    sleep 0.003
  done
}
watch_rig >"$timeline" &
watcher=$!
pids+=($watcher)
sleep 0.5

step "--send keyed through rigctld"
before=$(stat -c %s "$audio")
status=0
timeout 60 wine "$program_dir/kalvoro.exe" --send 123 --ptt "rigctld:127.0.0.1:$port" --lead-in 300 --tail 100 \
  >"$work/send.log" 2>&1 || status=$?
sleep 0.5
kill "$watcher" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "--send ended with status $status: $(cat "$work/send.log")"
heard=$("$decode" "$audio" "$before")
[ "$heard" = "123" ] || fail "heard '$heard'"
cat "$timeline"
states=$(awk '{ printf "%s", $2 }' "$timeline")
[ "$states" = "010" ] || fail "the rig went through '$states', not off, on, off"
keyed_ms=$(awk 'NR == 2 { on = $1 } NR == 3 { printf "%d", ($1 - on) * 1000 }' "$timeline")
echo "keyed for $keyed_ms ms"
# The lead-in, two steps of 180 ms, the last tone of about 100 ms and the tail;
# Wine's output and a busy machine may keep it a little longer.
[ "$keyed_ms" -ge 860 ] || fail "keyed only $keyed_ms ms"
[ "$keyed_ms" -le 2000 ] || fail "keyed $keyed_ms ms"

step "a rig that does not answer sends nothing"
status=0
before=$(stat -c %s "$audio")
wine "$program_dir/kalvoro.exe" --send 5 --ptt "rigctld:127.0.0.1:1" >"$work/nokey.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -qF "kalvoro: The radio could not be keyed: rigctld at 127.0.0.1:1" "$work/nokey.log" ||
  fail "ended with $status: $(cat "$work/nokey.log")"
sleep 0.3
[ -z "$("$decode" "$audio" "$before")" ] || fail "sounded without the radio"
echo "PASS"
