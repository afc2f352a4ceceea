#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds an optimised Kalvoro, starts it on a virtual X server, clicks and types
# a number, rests the pointer on CLEAR until its balloon shows, and writes
# docs/screenshot.png (the window with the number and the balloon).
# The full-screen shots are kept in build/screenshot/ for a closer look.
# Needs: xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/release
shots=build/screenshot
mkdir -p "$shots" docs
scripts/install-deps.sh --tools

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF >/dev/null
cmake --build "$build" --target kalvoro

# A free display number.
display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -wr -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$root/$build/bin/kalvoro" 2>"$shots/kalvoro.log" &
app_pid=$!
win=$(xdotool search --sync --onlyvisible --name '^Kalvoro$' | head -1)
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$win")"   # X, Y, WIDTH, HEIGHT
import -window root "$shots/1-start.png"

# Keypad clicks (the centre of a 25 x 25 key at its place in the window).
click() { xdotool mousemove --sync $((X + $1 + 12)) $((Y + $2 + 12)) click 1; sleep 0.2; }
click 8 48     # 1
click 56 120   # #, entered as +
click 32 48    # 2
click 80 48    # A
# Typed keys go through the window's key preview.
xdotool mousemove --sync $((X + 150)) $((Y + 125))
xdotool type --delay 120 "420b*7"
sleep 0.3
import -window root "$shots/2-number.png"

# Rest the pointer on CLEAR (176, 48, 65 x 25) until its balloon appears.
xdotool mousemove --sync $((X + 176 + 20)) $((Y + 48 + 10))
sleep 0.2
xdotool mousemove --sync $((X + 176 + 22)) $((Y + 48 + 12))
sleep 2
import -window root "$shots/3-balloon.png"

# The window and the room below and to the right of it where the balloon shows.
convert "$shots/3-balloon.png" -crop "$((WIDTH + 120))x$((HEIGHT + 24))+$((X - 12))+$((Y - 12))" +repage \
  docs/screenshot.png
echo "wrote docs/screenshot.png and $shots/{1-start,2-number,3-balloon}.png"
