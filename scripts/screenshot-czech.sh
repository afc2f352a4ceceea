#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kalvoro as a Czech user sees it: starts the program under LANG=cs_CZ.UTF-8
# on a virtual X server and writes docs/czech-main.png (the window with a
# number and the balloon on SMAZAT), docs/czech-memory.png (the phone book),
# docs/czech-delete.png (the Delete question), docs/czech-item.png (the item
# editor) and docs/czech-error.png (an error box).
# Needs: xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/release
shots=build/screenshot-czech
mkdir -p "$shots" docs
scripts/install-deps.sh --tools

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF >/dev/null
cmake --build "$build" --target kalvoro

display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -wr -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
home=$(mktemp -d)
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A private home and runtime folder, and a copy of the program with a phone
# book of its own, so nothing of the user's or the build's is touched.
mkdir -m 700 "$home/run"
cp -r "$root/$build/bin" "$home/kalvoro"
printf '[Memory]\r\nJan Novák=5550123\r\nMarie Svobodová=5550456\r\nPetr Dvořák=5550789\r\n' \
  >"$home/kalvoro/Kalvoro.mem"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" LANG=cs_CZ.UTF-8 LANGUAGE= LC_ALL= \
  "$home/kalvoro/kalvoro" 2>"$shots/kalvoro.log" &
app_pid=$!
win=$(xdotool search --sync --onlyvisible --name '^Kalvoro$' | head -1)
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$win")"   # X, Y, WIDTH, HEIGHT

# Cuts the window at X, Y of WIDTH x HEIGHT (with some room around) out of the screen.
shot() {
  import -window root "$shots/screen.png"
  convert "$shots/screen.png" -crop "$(($3 + $5))x$(($4 + $6))+$(($1 - 12))+$(($2 - 12))" +repage "docs/$7"
}

# A box titled like the main window (message and error boxes), once it shows.
box_window() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Kalvoro$' | grep -vx "$win" | head -1 && return 0
    sleep 0.1
  done
  echo "no box appeared" >&2
  return 1
}

xdotool mousemove --sync $((X + 150)) $((Y + 125))
xdotool type --delay 120 "5550123"
# Rest the pointer on SMAZAT (176, 48, 65 x 25) until its balloon appears.
xdotool mousemove --sync $((X + 176 + 20)) $((Y + 48 + 10))
sleep 0.2
xdotool mousemove --sync $((X + 176 + 22)) $((Y + 48 + 12))
sleep 2
shot "$X" "$Y" "$WIDTH" "$HEIGHT" 150 40 czech-main.png

# The phone book (the M key) and the question its Delete key asks (answered No).
xdotool mousemove --sync $((X + 150)) $((Y + 125))
xdotool key m
mem=$(xdotool search --sync --onlyvisible --name '^Pam' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell --prefix M_ "$mem")"
shot "$M_X" "$M_Y" "$M_WIDTH" "$M_HEIGHT" 24 24 czech-memory.png
xdotool key Delete
ask=$(box_window)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell --prefix Q_ "$ask")"
shot "$Q_X" "$Q_Y" "$Q_WIDTH" "$Q_HEIGHT" 24 24 czech-delete.png
xdotool key Escape
sleep 0.5

# The item editor (the green plus) with a name that cannot be stored.
xdotool windowfocus --sync "$mem" 2>/dev/null || true
xdotool mousemove --sync $((M_X + 8 + 15)) $((M_Y + 260 + 15)) click 1
item=$(xdotool search --sync --onlyvisible --name '^Polo' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell --prefix E_ "$item")"
xdotool type --delay 80 "Jan=Novák"
xdotool key Tab
xdotool type --delay 80 "123"
sleep 0.3
shot "$E_X" "$E_Y" "$E_WIDTH" "$E_HEIGHT" 24 24 czech-item.png

# OK stores the name, which holds "=": the error box says why it cannot.
xdotool key alt+k
box=$(box_window)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell --prefix B_ "$box")"
shot "$B_X" "$B_Y" "$B_WIDTH" "$B_HEIGHT" 24 24 czech-error.png
echo "wrote docs/czech-{main,memory,delete,item,error}.png"
