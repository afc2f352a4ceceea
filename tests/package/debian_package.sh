#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as Debian's own tools see it: a release build of the
# sources is packaged with CPack and lintian must report no error and no
# warning. Its remaining informational, pedantic and experimental tags are
# listed below, each with the reason it stays; any other tag fails the test.
# Then dpkg installs it into a private root, removes it, and must be able to
# purge it, taking away a phone book the program left in its folder.
# Usage: debian_package.sh SOURCE-DIR WORK-DIR
set -euo pipefail
source_dir=$1
work=$2

# Tag, and why it stays.
accepted=(
  # The program finds its sounds and translations beside itself, so it lives in
  # its own folder under /usr/lib; /usr/bin holds a link to it.
  "executable-in-usr-lib"
)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build="$work/build"
mkdir -p "$build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF \
  "${launcher[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$build" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log" >&2; exit 1; }
rm -f "$build"/kalvoro_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/kalvoro_*.deb)

# Exit status 0 or 1 (tags found) means lintian checked the package; more is
# its own failure. As root it only adds a note that it prefers not to be root.
lintian_status=0
lintian --display-info --display-experimental --pedantic --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
  || lintian_status=$?
if [ "$lintian_status" -gt 1 ]; then
  cat "$work/lintian.log" >&2
  echo "FAIL: lintian did not run (status $lintian_status)" >&2
  exit 1
fi
echo "lintian on $(basename "$deb"):"
sed 's/^/  /' "$work/lintian.log"

status=0
while read -r severity package tag rest; do
  case "$severity" in
    E: | W: | I: | P: | X: | O:) ;;
    *) continue ;;
  esac
  known=false
  if [ "$severity" != "E:" ] && [ "$severity" != "W:" ]; then
    for accepted_tag in "${accepted[@]}"; do
      [ "$tag" = "$accepted_tag" ] && known=true
    done
  fi
  if ! $known; then
    echo "FAIL: $severity $tag $rest" >&2
    status=1
  fi
done <"$work/lintian.log"
[ "$status" -eq 0 ] || exit 1

root="$work/root"
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
# The private root holds no libraries, so dependencies are not looked for; its
# maintainer scripts run here, told the root by DPKG_ROOT.
in_root=(dpkg "--root=$root" --force-script-chrootless --force-not-root --force-depends)
state() { dpkg-query "--admindir=$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' kalvoro 2>/dev/null || echo none; }
"${in_root[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
[ "$(state)" = "ii " ] || { echo "FAIL: not installed: $(state)" >&2; exit 1; }
echo "Anna=123" >"$root/usr/lib/kalvoro/Kalvoro.mem"
"${in_root[@]}" -r kalvoro >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
[ "$(state)" = "rc " ] || { echo "FAIL: after remove the package is '$(state)', not known for a purge" >&2; exit 1; }
"${in_root[@]}" -P kalvoro >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
[ "$(state)" = "none" ] || { echo "FAIL: after purge the package is '$(state)'" >&2; exit 1; }
[ ! -e "$root/usr/lib/kalvoro" ] || { echo "FAIL: purge left $(ls -A "$root/usr/lib/kalvoro")" >&2; exit 1; }
echo "installed, removed (config-files kept) and purged in a private root"
