#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packaged program as an ordinary user meets it: build the .deb, unpack it
# into a private root, validate its desktop entry and AppStream data, then on a
# private virtual display store a phone-book entry, dial a number and hear it,
# and hand a tel: link to the running window from a second start.
# Usage: installed_program.sh BUILD-DIR DECODER VERSION
set -euo pipefail
build=$1
decode=$2
version=$3

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2; exit 1; }
step() { echo "== $*"; }

step "package"
arch=$(dpkg --print-architecture)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/cpack/kalvoro_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/cpack")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6network6 libqt6svg6 libsdl2-2.0-0 libc6; do
  [[ "$depends" == *"$lib "* || "$depends" == *"$lib," || "$depends" == *"$lib" ]] || fail "no $lib in Depends"
done

step "unpack"
root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/lib/kalvoro"
[ "$(readlink "$root/usr/bin/kalvoro")" = "../lib/kalvoro/kalvoro" ] || fail "usr/bin/kalvoro is not the link"
for key in 0 1 2 3 4 5 6 7 8 9 A B C D H K '#'; do
  [ -s "$program/$key.wav" ] || fail "no sound $key.wav"
done
desktop=$(ls "$root"/usr/share/applications/*.desktop)
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
[ "$(basename "$desktop" .desktop)" = "$(basename "$metainfo" .metainfo.xml)" ] || fail "desktop and AppStream ids differ"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/kalvoro.svg" ] || fail "no icon"
[ -s "$root/usr/share/man/man1/kalvoro.1.gz" ] || fail "no manual page"
for doc in copyright changelog.gz; do [ -s "$root/usr/share/doc/kalvoro/$doc" ] || fail "no $doc"; done
[ -s "$root/usr/lib/kalvoro/translations/kalvoro_cs.qm" ] || fail "no Czech translation"
grep -qx 'Exec=kalvoro %u' "$desktop" || fail "Exec"
grep -qx 'MimeType=x-scheme-handler/tel;' "$desktop" || fail "MimeType"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<screenshot' "$metainfo" || fail "no screenshot in the AppStream data"
grep -qx 'StartupNotify=true' "$desktop" || fail "StartupNotify"

step "Czech"
# The installed translations are found beside the program: the help, Qt's part
# of it included, is Czech under a Czech locale and English without one.
help_cs=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=cs_CZ.UTF-8 "$root/usr/bin/kalvoro" --help)
[[ "$help_cs" == *"Zobrazí tuto nápovědu."* && "$help_cs" != *"Usage:"* ]] || fail "help not in Czech: $help_cs"
help_en=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$root/usr/bin/kalvoro" --help)
[[ "$help_en" == *"Displays this help."* ]] || fail "help not in English: $help_en"

step "an ordinary user"
if [ "$(id -u)" -eq 0 ]; then
  # Root passes every permission check, so the program runs as someone else.
  user=nobody
  uid=$(id -u "$user")
  gid=$(id -g "$user")
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
else
  uid=$(id -u)
  gid=$(id -g)
  as_user=()
fi
home="$work/home"
runtime="$work/runtime"
mkdir -p "$home" "$runtime"
chmod 700 "$home" "$runtime"
# The installed program's folder is not the user's to write.
chmod 555 "$program"
[ "$(id -u)" -eq 0 ] && chown "$uid:$gid" "$home" "$runtime"

step "virtual display"
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
# A fresh cookie file (xauth says it creates one; that is all).
xauth -q -f "$work/xauth" add ":$display" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
cp "$work/xauth" "$home/.Xauthority"
[ "$(id -u)" -eq 0 ] && chown "$uid:$gid" "$home/.Xauthority"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -auth "$work/xauth" >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display" XAUTHORITY="$work/xauth"
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
xprop -root >/dev/null 2>&1 || fail "Xvfb did not start"

audio="$home/audio.raw"
run_kalvoro() {
  "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY=":$display" XAUTHORITY="$home/.Xauthority" \
    XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
    ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/kalvoro" "$@"
}
# The keys heard in the sound written since byte $1.
heard_since() { "$decode" "$audio" "$1"; }
audio_size() { stat -c %s "$audio" 2>/dev/null || echo 0; }
click() { xdotool mousemove --sync "$(($1 + $3))" "$(($2 + $4))" click 1; sleep 0.3; }
window_of() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }

# Adds an entry through the Memory dialog of the window $1, as a user clicks and types.
add_entry() {
  local win=$1 name=$2 number=$3 mem item
  xdotool windowfocus --sync "$win"
  xdotool key --window "$win" m
  mem=$(window_of '^Memory$') || true
  [ -n "$mem" ] || fail "no Memory dialog"
  eval "$(xdotool getwindowgeometry --shell "$mem")"
  click "$X" "$Y" 23 275   # the green plus
  item=$(window_of '^Memory item$') || true
  [ -n "$item" ] || fail "no item editor"
  eval "$(xdotool getwindowgeometry --shell "$item")"
  click "$X" "$Y" 198 18   # name
  xdotool type --delay 50 "$name"
  click "$X" "$Y" 114 46   # number
  xdotool type --delay 50 "$number"
  click "$X" "$Y" 201 48   # Ok
  sleep 0.5
  mem=$(xdotool search --onlyvisible --name '^Memory$' | head -1) || true
  # Escape through the keyboard, as a user presses it. Sent to the dialog's window
  # instead, its release is aimed at a dialog already closed and fails, and on a
  # busy machine an Escape then reached the main window, which it closes, as soon
  # as that had the focus.
  if [ -n "$mem" ]; then
    xdotool windowfocus --sync "$mem"
    xdotool key Escape
  fi
  sleep 0.5
}

if [ "$(id -u)" -eq 0 ]; then
  step "root runs the installed copy"
  # Root may write the installed folder, but it is the package's: the phone
  # book still goes to root's own data folder.
  roothome="$work/roothome"
  mkdir -p "$roothome" "$work/rootruntime"
  chmod 700 "$roothome" "$work/rootruntime"
  chmod 755 "$program"
  env -i HOME="$roothome" PATH=/usr/bin:/bin DISPLAY=":$display" XAUTHORITY="$work/xauth" \
    XDG_RUNTIME_DIR="$work/rootruntime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/kalvoro" >"$work/app.log" 2>&1 &
  rootapp=$!
  pids+=($rootapp)
  win=$(window_of '^Kalvoro$') || true
  [ -n "$win" ] || fail "no window for root"
  add_entry "$win" "Root" "5550100"
  rootbook="$roothome/.local/share/kalvoro/Kalvoro.mem"
  grep -q 'Root=5550100' "$rootbook" 2>/dev/null || fail "root's entry is not in $rootbook"
  [ ! -e "$program/Kalvoro.mem" ] || fail "root's phone book went into the program's folder"
  kill -TERM "$rootapp"
  for _ in $(seq 50); do kill -0 "$rootapp" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$rootapp" 2>/dev/null && fail "SIGTERM did not end root's program"
  chmod 555 "$program"
fi

step "first start"
run_kalvoro >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
win=$(window_of '^Kalvoro$') || true
[ -n "$win" ] || fail "no window"
# The desktop entry groups the window under its icon only if the class matches.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
xprop -id "$win" WM_CLASS | grep -q "\"$wmclass\"\$" || fail "WM_CLASS $(xprop -id "$win" WM_CLASS) is not $wmclass"
sleep 1

step "phone book entry through the Memory dialog"
add_entry "$win" "Ada" "5551234"
book="$home/.local/share/kalvoro/Kalvoro.mem"
[ -f "$book" ] || fail "the user's phone book $book was not written ($(ls -la "$program" | grep -i mem || true))"
grep -q 'Ada' "$book" && grep -q '5551234' "$book" || fail "entry not in $book: $(cat "$book")"
[ ! -e "$program/Kalvoro.mem" ] || fail "a phone book appeared in the program's folder"
[ "$(stat -c %a "$(dirname "$book")")" = 700 ] || fail "the user's data folder is not private"
[ -f "$program/installed-copy" ] || fail "no installed-copy marker in the package"

step "dial"
xdotool windowfocus --sync "$win"
before=$(audio_size)
xdotool type --window "$win" --delay 100 "1470*"
xdotool key --window "$win" Return
sleep 3
heard=$(heard_since "$before")
[ "$heard" = "1470*" ] || fail "dialed 1470*, heard '$heard'"

step "second start with a tel: link"
run_kalvoro 'tel:+1-(555)-012.3;phone-context=example.com' >"$work/second.log" 2>&1 \
  || fail "second start failed: $(cat "$work/second.log")"
[ "$(xdotool search --onlyvisible --name '^Kalvoro$' | wc -l)" -eq 1 ] || fail "a second window opened"
kill -0 "$app" || fail "the first window ended"
sleep 0.5
# What its display now holds is dialed and heard.
xdotool windowfocus --sync "$win"
before=$(audio_size)
xdotool key --window "$win" Return
sleep 3
heard=$(heard_since "$before")
[ "$heard" = "15550123" ] || fail "the running window got tel:+1-(555)-012.3, dialed '$heard'"

step "end"
# Escape and the close box are tested on the window itself; without a window
# manager the synthetic keys here cannot be trusted to reach the right window
# after a modal dialog, so the program is ended by its signal and must go.
kill -TERM "$app"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "SIGTERM did not end the program"; fi
echo "PASS"
