#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: native tests under the sanitizers, the fuzzers for
# a bounded time, the resource checks of the shipped 32-bit executable and of the .deb, and the
# end-to-end tests (each starts its own X server) of the 64-bit build under Wine and of the
# native Linux programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh

cmake --preset i686 >/dev/null
cmake --build --preset i686
cmake --preset x86_64 >/dev/null
cmake --build --preset x86_64
# The native programs (Qt 6) and their .deb, in build/linux.
cmake --workflow --preset deb
cmake --preset native -DVX_ORVALEN_I686_EXE="$root/build/i686/app/Orvalen.exe" \
      -DVX_WINDOWS_BUILD_DIR="$root/build/x86_64" -DVX_LINUX_BUILD_DIR="$root/build/linux" >/dev/null
cmake --build --preset native
# The capture worker on real threads, under ThreadSanitizer (which excludes the other sanitizers).
cmake --preset tsan >/dev/null
cmake --build --preset tsan
# Formatting and static analysis of our sources, over the native build's compile commands.
bash scripts/lint.sh

ctest --preset tsan
# The Qt backend's own tests, on an X server of their own, in the native programs' build.
ctest --test-dir build/linux --output-on-failure -R '^qt_backend_test$'
ctest --test-dir build/native --output-on-failure -j2 "$@"
