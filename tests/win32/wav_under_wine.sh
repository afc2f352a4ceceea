#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's --wav under Wine writes the same bytes as the Linux
# program's for the same sequence and delay, without a window or a sound
# server; a sequence it cannot dial ends with status 1, its one line on
# stderr and no file.
# Usage: wav_under_wine.sh PROGRAM-DIR LINUX-PROGRAM
# PROGRAM-DIR holds kalvoro.exe and its tone files; LINUX-PROGRAM is the Linux
# build's kalvoro, beside its own tone files.
set -euo pipefail
linux=$2

command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
[ -x "$linux" ] || { echo "SKIP: no Linux program to compare with"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Both programs read their own tones: they must be the same sound set.
for tone in "$1"/*.wav; do
  cmp -s "$tone" "$(dirname "$linux")/$(basename "$tone")" || fail "the tone $(basename "$tone") differs between the builds"
done
program_dir="$work/program"
mkdir -p "$program_dir"
cp "$1"/kalvoro.exe "$1"/*.wav "$program_dir/"
# Neither may find tones of the user's own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
# No sound server is needed: none is reachable.
export PULSE_SERVER="unix:$work/no-server" XDG_RUNTIME_DIR="$work/no-runtime"

cases=(
  "18 1234567890ABCD*#"
  "15 159d"
  "25 *#+0"
  "20 12,3"
  "16 a,,b"
  "22 7,"
)
for c in "${cases[@]}"; do
  delay=${c%% *}
  sequence=${c#* }
  "$linux" --delay "$delay" --wav "$work/linux.wav" "$sequence" || fail "the Linux program failed on $sequence"
  # The path as Windows writes it: Wine's Z: drive is the root folder.
  status=0
  wine "$program_dir/kalvoro.exe" --delay "$delay" --wav "Z:$work/windows.wav" "$sequence" >"$work/out.txt" 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] || fail "kalvoro.exe --wav $sequence ended with $status: $(cat "$work/out.txt")"
  cmp "$work/linux.wav" "$work/windows.wav" || fail "--delay $delay --wav $sequence: the files differ"
  echo "--delay $delay --wav '$sequence': $(stat -c %s "$work/windows.wav") bytes, the same from both programs"
  rm -f "$work/linux.wav" "$work/windows.wav"
done

# What cannot be dialed: status 1, the line on stderr, no file.
status=0
wine "$program_dir/kalvoro.exe" --wav "Z:$work/bad.wav" "12/3" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a / in the sequence ended with status $status"
grep -qF 'kalvoro: Cannot dial "/", character 3 of the sequence' "$work/err.txt" ||
  fail "a / in the sequence said: $(cat "$work/err.txt")"
[ ! -e "$work/bad.wav" ] || fail "a / in the sequence left a file"
status=0
wine "$program_dir/kalvoro.exe" --wav "Z:$work/no-folder/x.wav" "1" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a missing folder ended with status $status"
grep -qF "kalvoro: Unable to write to Z:$work/no-folder/x.wav." "$work/err.txt" ||
  fail "a missing folder said: $(cat "$work/err.txt")"
echo "refused: a / in the sequence and a missing folder, each with status 1 and its line"
