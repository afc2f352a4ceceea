#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the core (dialer/, phonebook/, the profile file) and the Windows
# program for 64-bit Windows with mingw-w64 and runs the suites, a dial and the
# installer under Wine, in a Wine prefix of the build's own with one
# persistent wineserver for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/win64
# The Linux build's DTMF decoder hears the Windows program's dial under Wine.
decoder="$PWD/build/test/tests/package/decode_dtmf_raw"
[ -x "$decoder" ] || decoder=""
started=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_DTMF_DECODER="$decoder"
cmake --build "$build"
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
