#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what a task needs on a Debian machine. Idempotent: it only calls apt when a package
# is missing, and runs `apt-get update` at most once.
#
#   bash scripts/install-deps.sh [run|release|test]...     (default: test, which is everything)
#
#   run      build the 64-bit magnifier and run it under Wine (scripts/run-magnifier.sh)
#   release  build and pack the 32-bit release zip (cmake --workflow --preset release)
#   test     all of the above, and the native tests, fuzzers, benchmarks, end-to-end tests and
#            the format and static checks (scripts/lint.sh)
set -euo pipefail

run_set=(
  cmake ninja-build g++ g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation fontconfig
  procps python3
)
release_set=(
  cmake ninja-build g++ g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3 git
)
test_set=(
  "${run_set[@]}" "${release_set[@]}"
  clang clang-format clang-tidy libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
  python3-pefile
  xserver-xorg-core xserver-xorg-video-dummy xzoom xclip xcompmgr
)

[ $# -gt 0 ] || set -- test
packages=()
for task in "$@"; do
  case "$task" in
    run) packages+=("${run_set[@]}") ;;
    release) packages+=("${release_set[@]}") ;;
    test) packages+=("${test_set[@]}") ;;
    *) echo "install-deps.sh: unknown set '$task' (run, release or test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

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
