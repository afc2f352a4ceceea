#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Kalvoro needs to build, run and test.
# Skips what is already there and waits for a busy package lock instead of failing.
set -euo pipefail

# Usage: install-deps.sh [--test] [--tools]
#   (none)   what building and running the program needs
#   --test   also the test suites' libraries, the package test's tools, and
#            the Windows cross-compilers (64-bit, and 32-bit, which is built
#            but not run: no 32-bit Wine), GoogleTest's source and Wine
#   --tools  also the fuzzer's compiler and the screenshot tools
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libgl-dev
  libsdl2-dev libpulse-dev libhamlib-dev fonts-dejavu-core
)
for option in "$@"; do
  case "$option" in
    --test) packages+=(libgtest-dev libspandsp-dev e2fsprogs clang-format
                       dpkg-dev file desktop-file-utils appstream lintian mandoc xvfb xauth xdotool x11-utils
                       libhamlib-utils pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus
                       g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 nsis) ;;
    --tools) packages+=(clang libclang-rt-dev xvfb xauth xdotool x11-utils imagemagick) ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
