#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what a task needs on a Debian machine. Idempotent: it only calls apt when a package
# is missing, and runs `apt-get update` at most once.
#
#   bash scripts/install-deps.sh [run|native|wine|deb|release|test]...  (default: test, everything)
#
#   run      build the native magnifier (Qt 6) and run it (scripts/run-magnifier.sh)
#   native   build and run orvalen and orvalen-gallery natively on Linux (preset linux, Qt 6)
#   wine     build the 64-bit Windows magnifier and run it under Wine (run-magnifier.sh --wine)
#   deb      build the native programs and pack the .deb (cmake --workflow --preset deb)
#   release  build and pack the 32-bit release zip (cmake --workflow --preset release)
#   test     all of the above, and the native tests, fuzzers, benchmarks, end-to-end tests and
#            the format and static checks (scripts/lint.sh)
set -euo pipefail

# What the native programs need to build (Qt 6 Widgets, xcb with MIT-SHM) and to run (the Qt
# platform plugins, a Japanese font for the captions).
native_set=(
  cmake ninja-build g++ clang pkg-config qt6-base-dev libxcb1-dev libxcb-shm0-dev
  libxcb-xkb-dev qt6-qpa-plugins fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation
  fontconfig
)
# An X server of its own, input and screenshots: the scripted tour without a display.
desktop_set=(
  xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox procps python3
)
run_set=("${native_set[@]}" "${desktop_set[@]}")
wine_set=(
  cmake ninja-build g++ g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation fontconfig
  "${desktop_set[@]}"
)
# dpkg-shlibdeps (dpkg-dev) reads the dependencies off the programs; ImageMagick draws the icon.
deb_set=(
  "${native_set[@]}" dpkg-dev imagemagick
)
release_set=(
  cmake ninja-build g++ g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3 git
)
test_set=(
  "${run_set[@]}" "${wine_set[@]}" "${deb_set[@]}" "${release_set[@]}"
  clang clang-format clang-tidy libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev python3-pefile
  xserver-xorg-core xserver-xorg-video-dummy xzoom xclip xcompmgr desktop-file-utils binutils
)

[ $# -gt 0 ] || set -- test
packages=()
for task in "$@"; do
  case "$task" in
    run) packages+=("${run_set[@]}") ;;
    native) packages+=("${native_set[@]}") ;;
    wine) packages+=("${wine_set[@]}") ;;
    deb) packages+=("${deb_set[@]}") ;;
    release) packages+=("${release_set[@]}") ;;
    test) packages+=("${test_set[@]}") ;;
    *) echo "install-deps.sh: unknown set '$task' (run, native, wine, deb, release or test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
# Each package once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
stamp=/var/lib/apt/periodic/vexelo-update-stamp
if [ ! -e "$stamp" ] || ! $sudo apt-get install -y --no-install-recommends --dry-run "${missing[@]}" >/dev/null 2>&1; then
  $sudo apt-get update -q
  $sudo mkdir -p "$(dirname "$stamp")" && $sudo touch "$stamp"
fi
echo "installing: ${missing[*]}"
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
