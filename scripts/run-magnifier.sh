#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the magnifier and runs it: the native Linux program (Qt 6), or with --wine the 64-bit
# Windows build under Wine. With a display ($DISPLAY) it runs there until the magnifier is
# closed; without one it starts an X server of its own, takes a short scripted tour (select a
# range over a test pattern, open the about dialog, close) and says where the screenshot of it
# is.
#
#   bash scripts/run-magnifier.sh [--wine]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=native
case "${1:-}" in
  "") ;;
  --wine) target=wine ;;
  --native) ;;
  *) echo "usage: $0 [--wine]" >&2; exit 2 ;;
esac

if [ "$target" = native ]; then
  bash scripts/install-deps.sh run
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target orvalen
  export VX_LINUX_BUILD_DIR="$root/build/linux"
else
  bash scripts/install-deps.sh wine
  cmake --preset x86_64 >/dev/null
  cmake --build --preset x86_64
  # The Wine prefix lives in the build tree, made once with the end-to-end harness's fonts.
  export VX_WINEPREFIX="${VX_WINEPREFIX:-$root/build/wineprefix}"
  export VX_WINDOWS_BUILD_DIR="$root/build/x86_64"
fi
export VX_E2E_TARGET=$target

if [ -n "${DISPLAY:-}" ]; then
  exec python3 tests/e2e/tour.py --here
fi
suffix=""
[ "$target" = native ] || suffix="-wine"
VX_E2E_OUT="$root/build/tour$suffix-logs" python3 tests/e2e/tour.py --out "$root/build/tour$suffix.png"
