#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks our C and C++ sources with the repository's own rules, and fails on any finding:
# clang-format (.clang-format) on every source and header of ours, and clang-tidy (.clang-tidy)
# on every source of ours that the native build compiles, read from its compile_commands.json.
#
#   bash scripts/lint.sh [native build dir]      (default: build/native, built beforehand)
#
# Two jobs at a time, as the machine has two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
ours=(app bench controls fuzz gallery gui platform tests tools)
jobs=2

# Generated files live in the build tree, so nothing under `ours` is anyone else's.
find "${ours[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 -P"$jobs" -n16 clang-format --dry-run -Werror

if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint.sh: $build/compile_commands.json is missing: configure and build the native preset first" >&2
    exit 2
fi
log=$(mktemp)
list=$(mktemp)
trap 'rm -f "$log" "$list"' EXIT
python3 - "$build/compile_commands.json" "${ours[@]}" >"$list" <<'PY'
import json, os, sys
root = os.getcwd()
ours = tuple(d + os.sep for d in sys.argv[2:])
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path.startswith(ours):
        files.add(path)
sys.stdout.write("".join(f + "\0" for f in sorted(files)))
PY
# Each file's count of warnings in system headers goes to stderr: shown only on a failure.
if ! xargs -0 -P"$jobs" -n1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
        <"$list" 2>"$log"; then
    grep -v ' warnings\? generated\.$' "$log" >&2 || true
    echo "lint.sh: clang-tidy found problems (above)" >&2
    exit 1
fi
