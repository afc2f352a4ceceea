#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows sound output losing its device and getting it back without a
# restart, under Wine, as an ordinary user: a pass is heard; the private
# PulseAudio server is stopped, and the next pass tells the user once that
# there is no sound output, the one after says nothing again; the server is
# started again, and the next pass is heard whole, decoded at the sink.
# Usage: device_lost_under_wine.sh PROGRAM-DIR DECODER
set -euo pipefail
decode=${2:-}
if [ -z "$decode" ] || [ ! -x "$decode" ]; then
  echo "SKIP: no DTMF decoder (the Linux build's decode_dtmf_raw)"
  exit 77
fi
for tool in wine wineserver pulseaudio parec pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
else
  as_user=()
fi
work=$(mktemp -d)
[ "$(id -u)" -eq 0 ] && chown nobody:"$(id -gn nobody)" "$work"
chmod 700 "$work"
run=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  PULSE_SERVER="unix:$work/runtime/pulse/native" WINEPREFIX="$work/prefix" WINEDEBUG=-all
  WINEDLLOVERRIDES="mscoree,mshtml=")
server_pid=""
recorder_pid=""
dial_pid=""
cleanup() {
  for pid in "$dial_pid" "$recorder_pid" "$server_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
  "${run[@]}" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" | tail -15 >&2; done
  exit 1
}

"${run[@]}" mkdir -p "$work/home" "$work/runtime/pulse" "$work/program"
"${run[@]}" chmod 700 "$work/runtime"
"${run[@]}" cp "$1"/wasapi_comes_back.exe "$1"/*.wav "$work/program/"
"${run[@]}" wineboot -i >"$work/wineboot.log" 2>&1 || true

cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/pulse/native
load-module module-null-sink sink_name=kalvoro_test rate=48000 channels=1
set-default-sink kalvoro_test
PA
start_server() {
  "${run[@]}" pulseaudio --daemonize=no --system=false -n -F "$work/server.pa" --exit-idle-time=-1 \
    --enable-memfd=no --use-pid-file=no >>"$work/pulseaudio.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do "${run[@]}" pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  "${run[@]}" pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
  "${run[@]}" parec --device=kalvoro_test.monitor --raw --format=s16le --rate=48000 --channels=1 \
    --latency-msec=20 >"$work/heard-$1.raw" &
  recorder_pid=$!
  sleep 0.3
}
stop_server() {
  kill "$recorder_pid" "$server_pid" 2>/dev/null || true
  wait "$recorder_pid" "$server_pid" 2>/dev/null || true
  recorder_pid=""
  server_pid=""
}

coproc DIAL { "${run[@]}" wine "$work/program/wasapi_comes_back.exe" 2>"$work/wine.log"; }
dial_pid=$DIAL_PID
told=""
pass() {
  echo pass >&"${DIAL[1]}"
  read -r -t 60 told <&"${DIAL[0]}" || fail "the program did not answer"
  told=${told%$'\r'}
  local done
  read -r -t 30 done <&"${DIAL[0]}" || fail "the program stopped in a pass"
  sleep 2.5  # a stream just started under Wine drains slower than it plays at first
}
heard() { "$decode" --tones "$work/heard-$1.raw" 0 | sed -n 1p; }

start_server 1
pass
[ "$told" = quiet ] || fail "with a server, the first pass told: $told"
[ "$(heard 1)" = 1593 ] || fail "the first pass was heard as '$(heard 1)'"
echo "heard before the server stopped: $(heard 1)"

stop_server
pass
case "$told" in "told: No sound output"*) ;; *) fail "with the server gone the pass told: $told" ;; esac
echo "with the server stopped: $told"
pass
[ "$told" = quiet ] || fail "the user was told twice: $told"

start_server 2
sleep 1.2  # a lost output is tried again at most once a second
pass
[ "$told" = quiet ] || fail "with the server back the pass told: $told"
[ "$(heard 2)" = 1593 ] || fail "after the server came back the pass was heard as '$(heard 2)'"
echo "heard after the server came back: $(heard 2)"
echo end >&"${DIAL[1]}"
echo "PASS"
