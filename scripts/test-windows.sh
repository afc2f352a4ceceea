#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the core (dialer/, phonebook/, the profile file) and the Windows
# program for 64-bit Windows with mingw-w64 and runs the suites, a dial, --wav
# against the Linux build's and the installer under Wine, in a Wine prefix of the build's own with one
# persistent wineserver for the whole run. Then builds the 32-bit program and
# its zip, and checks what they hold; they are not run (Debian's 64-bit Wine
# cannot run 32-bit programs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/win64
# The Linux build's DTMF decoder hears the Windows program's dial under Wine.
decoder="$PWD/build/test/tests/package/decode_dtmf_raw"
[ -x "$decoder" ] || decoder=""
# The Linux build's program, whose --wav the Windows program's must match.
linux_program="$PWD/build/test/bin/kalvoro"
[ -x "$linux_program" ] || linux_program=""
started=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_DTMF_DECODER="$decoder" \
  -DKALVORO_LINUX_PROGRAM="$linux_program"
cmake --build "$build" --parallel 2
built=$(date +%s)

export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# One server for every test: each test program then starts in a fraction of
# a second instead of bringing Wine up afresh. Stopped by its id at the end.
"$wineserver" --foreground --persistent &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
# The prefix is made (or brought up to date) once, before any test's clock runs.
wine wineboot --init
ctest --test-dir "$build" --output-on-failure -j2

finished=$(date +%s)
echo "Windows suites: build $((built - started)) s, Wine and tests $((finished - built)) s"

# The 32-bit program and its zip only: no tests, no installer.
build32=build/win32
cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_TESTS=OFF
cmake --build "$build32" --target windows_zip --parallel 2
built32=$(date +%s)

exe32="$build32/bin/kalvoro.exe"
kind=$(file -b "$exe32")
case "$kind" in
  "PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "$exe32 is not a 32-bit Windows GUI program: $kind" >&2; exit 1 ;;
esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build32/CMakeCache.txt")
zip32="$build32/kalvoro-$version-win32.zip"
# The program and the 17 tones (# as well as H and K), in one folder.
expected=$(printf '%s\n' Kalvoro/ Kalvoro/kalvoro.exe Kalvoro/{0,1,2,3,4,5,6,7,8,9,A,B,C,D,H,K,#}.wav | sort)
held=$(cmake -E tar tf "$zip32" | sort)
if [ "$held" != "$expected" ]; then
  echo "$zip32 does not hold the program and its 17 tones:" >&2
  diff <(echo "$expected") <(echo "$held") >&2 || true
  exit 1
fi
echo "32-bit program (built, not run): $kind; $zip32 holds it and its 17 tones"
echo "32-bit build: $((built32 - finished)) s"
