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
# The Linux build's Memory list, whose order the Windows dialog's must match.
memory_probe="$PWD/build/test/bin/memory_list_probe"
[ -x "$memory_probe" ] || memory_probe=""
started=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_DTMF_DECODER="$decoder" \
  -DKALVORO_LINUX_PROGRAM="$linux_program" -DKALVORO_LINUX_MEMORY_PROBE="$memory_probe"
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
# A case that fails is run once more and both runs are printed: under Wine a
# test program now and then dies as it starts (0.01 s, no output), which says
# nothing of the code; a real fault fails twice.
ctest --test-dir "$build" --output-on-failure -j2 --repeat until-pass:2

# What a download holds: the program stripped of its debug sections, its 17
# tones (# as well as H and K) and the licences, in one folder.
check_zip() {
  local zip=$1 objdump=$2 expected held unpacked sections
  expected=$(printf '%s\n' Kalvoro/ Kalvoro/kalvoro.exe Kalvoro/{0,1,2,3,4,5,6,7,8,9,A,B,C,D,H,K,#}.wav \
    Kalvoro/LICENSE.txt Kalvoro/THIRD-PARTY-NOTICES.txt | sort)
  held=$(cmake -E tar tf "$zip" | sort)
  if [ "$held" != "$expected" ]; then
    echo "$zip does not hold the program, its 17 tones and the licences:" >&2
    diff <(echo "$expected") <(echo "$held") >&2 || true
    return 1
  fi
  unpacked=$(mktemp -d)
  (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$zip")
  sections=$("$objdump" -h "$unpacked/Kalvoro/kalvoro.exe" | awk '$2 ~ /^\.(debug|zdebug)/ {print $2}')
  cmp -s LICENSE "$unpacked/Kalvoro/LICENSE.txt" || { echo "$zip: LICENSE.txt is not the GPL's text" >&2; return 1; }
  grep -q "GCC Runtime Library Exception" "$unpacked/Kalvoro/THIRD-PARTY-NOTICES.txt" ||
    { echo "$zip: the notice does not name the runtime's licences" >&2; return 1; }
  rm -rf "$unpacked"
  if [ -n "$sections" ]; then
    echo "$zip: kalvoro.exe has debug sections:" $sections >&2
    return 1
  fi
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
check_zip "$build/kalvoro-$version-win64.zip" x86_64-w64-mingw32-objdump
echo "$build/kalvoro-$version-win64.zip holds the stripped program, its tones and the licences"

finished=$(date +%s)
echo "Windows suites: build $((built - started)) s, Wine and tests $((finished - built)) s"

# The 32-bit program and its zip only: no tests, no installer.
build32=build/win32
# Built as it is shipped: optimised.
cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_TESTS=OFF
cmake --build "$build32" --target windows_zip --parallel 2
built32=$(date +%s)

exe32="$build32/bin/kalvoro.exe"
kind=$(file -b "$exe32")
case "$kind" in
  "PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "$exe32 is not a 32-bit Windows GUI program: $kind" >&2; exit 1 ;;
esac
zip32="$build32/kalvoro-$version-win32.zip"
check_zip "$zip32" i686-w64-mingw32-objdump
echo "32-bit program (built, not run): $kind; $zip32 holds it stripped, its 17 tones and the licences"
echo "32-bit build: $((built32 - finished)) s"
