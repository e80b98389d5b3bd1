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
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVX_TSAN=ON >/dev/null
cmake --build build/tsan --target app_thread_tsan_test

ctest --test-dir build/tsan --output-on-failure -R DrawCtrlThReal
# The Qt backend's own tests, on an X server of their own, in the native programs' build.
ctest --test-dir build/linux --output-on-failure -R '^qt_backend_test$'
ctest --test-dir build/native --output-on-failure -j2 "$@"
