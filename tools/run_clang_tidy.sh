#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Runs clang-tidy with the checks of .clang-tidy (bug-prone patterns and the
# CERT rules, as errors) over every library source in src/, with the
# compile commands of a build. Fails on any finding.
#
#   tools/run_clang_tidy.sh [BUILD_DIR]
#
# BUILD_DIR: a build tree configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON.
# Without it the script configures build-tidy/ (configuring only: clang-tidy
# needs the commands, not the objects). DTMF_JOBS: parallel runs (default 8).
# Needs Debian's clang-tidy and cmake.
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-tidy}"
JOBS="${DTMF_JOBS:-8}"

for tool in cmake clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null 2>&1 || { echo "run_clang_tidy: $tool not found (packages: cmake clang-tidy)"; exit 1; }
done
if [ ! -f "$BUILD/compile_commands.json" ]; then
  mkdir -p "$BUILD"
  if ! cmake -S "$ROOT" -B "$BUILD" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDTMF_BUILD_TESTS=OFF \
       -DDTMF_BUILD_BENCH=OFF -DDTMF_BUILD_TOOLS=OFF >"$BUILD/configure.log" 2>&1; then
    tail -n 40 "$BUILD/configure.log"
    echo "run_clang_tidy: configure failed"
    exit 1
  fi
fi

log="$BUILD/clang_tidy.log"
# The library's own sources only (the regex is matched against the paths in
# compile_commands.json); headers under src/ come in through them.
run-clang-tidy -p "$BUILD" -j "$JOBS" -quiet "^$ROOT/src/" >"$log" 2>&1
rc=$?
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u)"
count=0
[ -n "$findings" ] && count="$(printf '%s\n' "$findings" | wc -l)"
files="$(grep -c "\"file\": \"$ROOT/src/" "$BUILD/compile_commands.json")"
[ -n "$findings" ] && printf '%s\n' "$findings"
echo "run_clang_tidy: $files translation units under src/, $count findings"
if [ "$rc" -ne 0 ] || [ "$count" -ne 0 ]; then
  [ "$count" -eq 0 ] && tail -n 40 "$log"
  echo "clang_tidy: 0 passed, 1 failed"
  exit 1
fi
echo "clang_tidy: 1 passed, 0 failed"
