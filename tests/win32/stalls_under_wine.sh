#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows sound output under Wine, dialing sixteen-key passes while the
# program's own threads are held for 30 to 200 ms at random moments
# (wasapi_stalls.exe does both). Each pass is recorded at a private PulseAudio
# server's sink and must decode exactly to its sixteen keys, every tone heard
# once and whole, none nearer the one before than the delay. As an ordinary
# user: root may be given priorities no user gets.
# Usage: stalls_under_wine.sh PROGRAM-DIR DECODER
# PROGRAM-DIR holds wasapi_stalls.exe and the tone files; DECODER is the Linux
# build's decode_dtmf_raw (without it the test is skipped).
set -euo pipefail
decode=${2:-}
keys="1234567890ABCD*#"
passes=20
# Passes dialed again, at most, because the server starved, or Wine fed it late,
# while they went wrong.
max_again=10
# No tone may start nearer the one before than 150 ms, less the millisecond or
# so the onset finder may be off; a tone run into the one before is tens of
# milliseconds early.
nearest_ms=148
# A tone is whole when it sounds as long as in its file, give or take this.
length_slack_ms=2

if [ -z "$decode" ] || [ ! -x "$decode" ]; then
  echo "SKIP: no DTMF decoder (the Linux build's decode_dtmf_raw)"
  exit 77
fi
for tool in wine wineserver pulseaudio parec pacat pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
else
  as_user=()
fi

work=$(mktemp -d)
[ "$(id -u)" -eq 0 ] && chown nobody:"$(id -gn nobody)" "$work"
chmod 700 "$work"
# The server's log is kept in memory: at its most verbose level it is written
# by the thread that serves the streams, which a journal commit on disk can hold.
server_log=$(mktemp /dev/shm/kalvoro-stalls-XXXXXX)
[ "$(id -u)" -eq 0 ] && chown nobody "$server_log"
# That user, in an environment of the test's own. Each step execs the next, so
# what is started in the background is stopped by the id it got.
run=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  PULSE_SERVER="unix:$work/runtime/pulse/native" WINEPREFIX="$work/prefix" WINEDEBUG=-all,+pulse
  WINEDLLOVERRIDES="mscoree,mshtml=")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "${run[@]}" wineserver -k 2>/dev/null || true
  rm -rf "$work" "$server_log"
}
trap cleanup EXIT
fail() {
  [ -n "${KALVORO_E2E_HOLD:-}" ] && echo "HOLD $work $server_log" && sleep "$KALVORO_E2E_HOLD"
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    if [ -s "$log" ]; then sed "s|^|  $(basename "$log"): |" "$log" | tail -20 >&2; fi
  done
  exit 1
}
step() { echo "== $*"; }

"${run[@]}" mkdir -p "$work/home" "$work/runtime/pulse" "$work/program"
"${run[@]}" chmod 700 "$work/runtime"
"${run[@]}" cp "$1"/wasapi_stalls.exe "$1"/*.wav "$work/program/"

# How long each key's tone sounds in its file (a canonical WAV file, its
# samples from byte 44 on), measured as the recording is.
declare -A tone_ms
for ((i = 0; i < ${#keys}; ++i)); do
  key=${keys:i:1}
  file="$work/program/$([ "$key" = "*" ] && echo H || echo "$key").wav"
  [ "$(dd if="$file" bs=1 skip=36 count=4 2>/dev/null)" = data ] || fail "$file is not a canonical WAV file"
  tone_ms[$key]=$("$decode" --tones "$file" 44 | sed -n 3p)
done

step "Wine"
# A prefix of the user's own, made before anything is timed.
"${run[@]}" wineboot -i >"$work/wineboot.log" 2>&1 || true

step "private PulseAudio"
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/pulse/native
load-module module-null-sink sink_name=kalvoro_test rate=48000 channels=1
set-default-sink kalvoro_test
PA
# At its most verbose level it logs every time a stream runs dry.
"${run[@]}" pulseaudio --daemonize=no --system=false -n -F "$work/server.pa" --exit-idle-time=-1 --enable-memfd=no \
  --use-pid-file=no -vvvv --log-time=1 --log-target=file:"$server_log" >"$work/pulseaudio.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do "${run[@]}" pactl info >/dev/null 2>&1 && break; sleep 0.1; done
"${run[@]}" pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
# A monitor records silence unless something keeps the sink running: a quiet
# low-latency stream of our own does. It also tells when the server, or the
# machine, starved a stream that has nothing to do with the program.
"${run[@]}" pacat --playback --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 \
  --stream-name=keep-awake </dev/zero >/dev/null 2>&1 &
pids+=($!)
audio="$work/heard.raw"
"${run[@]}" parec --device=kalvoro_test.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 \
  >"$audio" &
pids+=($!)

step "dialing through stalls"
seed=${KALVORO_STALL_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "seed $seed (KALVORO_STALL_SEED=$seed repeats the stalls)"
started=$(date +%s)
coproc DIAL { "${run[@]}" wine "$work/program/wasapi_stalls.exe" "$seed" 2>"$work/wine.log"; }
pids+=("$DIAL_PID")
# The program's next line, within $1 seconds (its lines end the Windows way).
answer() {
  read -r -t "$1" answer <&"${DIAL[0]}" || return 1
  answer=${answer%$'\r'}
}
answer 60 || fail "the program did not start"
[ "$answer" = "ready" ] || fail "the program says: $answer"

# The keep-awake stream ran dry: the server or the machine starved it, so a
# pass that went wrong meanwhile says nothing about the program. (The
# program's own stream runs dry whenever its worker is held longer than the
# silence it keeps ahead between tones, which is harmless and no excuse.)
starved_since() { tail -c +"$(($1 + 1))" "$server_log" | grep -c "underrun of 'keep-awake'" || true; }
# Wine's own sound thread feeds the server from what the program handed over,
# keeping only about 25 ms in the server; now and then it is late, or the
# server's request for more reaches it late, and the server runs dry while
# Wine still holds the program's sound: a hole in a tone that went to Wine
# whole (its trace of the pulse channel shows it). On Windows the audio engine
# is a process of its own and has no such thread in ours.
wine_fed_late_since() {
  tail -c +"$(($1 + 1))" "$work/wine.log" | awk -F: '
    /pulse_timer_loop/ { feeder = $2 }
    /pulse_write held:/ && $2 == feeder { split($0, part, "held: "); held = part[2] + 0 }
    /pulse_underflow_callback/ && held > 0 { late++ }
    END { print late + 0 }'
}
expected_ms=$(for ((i = 0; i < ${#keys}; ++i)); do printf '%s ' "${tone_ms[${keys:i:1}]}"; done)
judged=0
again=0
faults=()
excused=()
while [ "$judged" -lt "$passes" ]; do
  before=$(stat -c %s "$audio")
  log_before=$(stat -c %s "$server_log")
  wine_log_before=$(stat -c %s "$work/wine.log")
  echo pass >&"${DIAL[1]}"
  answer 30 || fail "the program stopped in a pass"
  [ "$answer" = "done" ] || fail "the program says: $answer"
  # The last tone plays out: a stall of up to 200 ms, the lead, the tone, the
  # recording's own latency.
  sleep 0.6
  { read -r heard; read -r count gaps; read -r lengths; } < <("$decode" --tones "$audio" "$before")
  fault=""
  [ "$heard" = "$keys" ] || fault+=" heard '$heard'"
  [ "$count" -eq ${#keys} ] || fault+=" $count tones"
  fault+=$(awk -v min="$nearest_ms" '{ for (i = 1; i <= NF; ++i) if ($i < min)
    printf " tone %d %s ms after the one before", i + 1, $i }' <<<"$gaps")
  # A tone cut short sounds shorter than its file.
  if [ -z "$fault" ]; then
    fault+=$(awk -v expected="$expected_ms" -v slack="$length_slack_ms" '{ split(expected, e, " ");
      for (i = 1; i <= NF; ++i) if ($i < e[i] - slack) printf " tone %d sounds %s ms of %s", i, $i, e[i] }' \
      <<<"$lengths")
  fi
  starved=$(starved_since "$log_before")
  fed_late=$(wine_fed_late_since "$wine_log_before")
  echo "pass: '$heard', $count tones, ms apart: $gaps${fault:+ -$fault}"
  if [ -n "$fault" ] && [ $((starved + fed_late)) -gt 0 ]; then
    again=$((again + 1))
    excused+=("$fault")
    [ "$again" -le "$max_again" ] ||
      fail "$again passes went wrong while the server starved or Wine fed it late:$(printf '\n  %s' "${excused[@]}")"
    [ "$starved" -eq 0 ] || echo "  the server starved meanwhile ($starved times): dialed again"
    [ "$fed_late" -eq 0 ] || echo "  the server ran dry while Wine held the program's sound ($fed_late times): dialed again"
  else
    judged=$((judged + 1))
    [ -z "$fault" ] || faults+=("pass $judged:$fault")
  fi
  sleep 0.2
done
echo end >&"${DIAL[1]}"
answer 30 || fail "the program did not end"
summary=$answer
wait "$DIAL_PID" || fail "the program failed: $summary $(cat <&"${DIAL[0]}")"
echo "$judged passes judged, $again dialed again, ${#faults[@]} with faults in $(($(date +%s) - started)) s; $summary"
# The stalls were there, as long as asked.
read -r _ _ stalls _ _ range _ <<<"$summary"
[ "$stalls" -ge $((passes * 3)) ] || fail "only $stalls stalls"
awk -v l="${range#*-}" 'BEGIN { exit !(l >= 195) }' || fail "no stall as long as 200 ms: $summary"
[ ${#faults[@]} -eq 0 ] || fail "$(printf '\n  %s' "${faults[@]}")"
echo "PASS"
