#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each one for a bounded time, starting
# from its seed corpus in tests/fuzz/corpus/<what>/. Fails on any finding
# (crash, sanitizer report, failed check, leak, timeout, memory limit).
#
#   tools/run_fuzzers.sh [SECONDS] [TARGET...]
#
# SECONDS: time per target (default 60, or DTMF_FUZZ_SECONDS). TARGET: api,
# decoder, coder, audio (the tool's input path; default all four, run side
# by side). DTMF_JOBS: build
# jobs (default 8).
#
# What the fuzzer finds new is kept in build-fuzz/corpus/<what>/ (so that a
# later local run goes on from there); findings land in
# build-fuzz/findings/<what>/ and are printed. Reproduce one with
#   build-fuzz/bin/fuzz_<what> build-fuzz/findings/<what>/crash-...
# Needs Debian's clang, libclang-rt-14-dev (libFuzzer) and cmake; audio also
# libsndfile1-dev and libsoxr-dev.
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
JOBS="${DTMF_JOBS:-8}"
seconds="${DTMF_FUZZ_SECONDS:-60}"
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(api decoder coder audio)

for tool in cmake clang clang++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "run_fuzzers: $tool not found (packages: cmake clang libclang-rt-14-dev)"; exit 1; }
done
mkdir -p "$BUILD"

if ! CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DDTMF_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DDTMF_WERROR=ON -DDTMF_BUILD_TESTS=OFF -DDTMF_BUILD_BENCH=OFF -DDTMF_BUILD_TOOLS=OFF \
     >"$BUILD/configure.log" 2>&1; then
  tail -n 40 "$BUILD/configure.log"
  echo "run_fuzzers: configure failed"
  exit 1
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
if ! cmake --build "$BUILD" "${build_targets[@]}" -j"$JOBS" >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  echo "run_fuzzers: build failed"
  exit 1
fi

# All targets run side by side, each in its own process.
pids=()
for t in "${targets[@]}"; do
  seeds="$ROOT/tests/fuzz/corpus/$t"
  [ -d "$seeds" ] || { echo "run_fuzzers: no seed corpus $seeds"; exit 1; }
  mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t"
  rm -f "$BUILD/findings/$t"/*
  (
    cd "$BUILD/findings/$t" &&
      exec "$BUILD/bin/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" "$BUILD/corpus/$t" "$seeds"
  ) >"$BUILD/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
total=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  wait "${pids[$i]}"
  rc=$?
  log="$BUILD/fuzz_$t.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  runs="${runs:-0}"
  total=$((total + runs))
  findings="$(find "$BUILD/findings/$t" -type f | wc -l)"
  if [ "$rc" -eq 0 ] && [ "$findings" -eq 0 ] && [ "$runs" -gt 0 ]; then
    echo "ok:   fuzz_$t: $runs executions in ${seconds} s, corpus $(find "$BUILD/corpus/$t" -type f | wc -l) inputs"
    passed=$((passed + 1))
  else
    echo "FAIL: fuzz_$t (exit $rc, $runs executions, $findings findings in $BUILD/findings/$t)"
    grep -E "fuzz check failed|ERROR: |runtime error|SUMMARY" "$log" | head -n 20
    tail -n 30 "$log"
    failed=$((failed + 1))
  fi
done
echo "run_fuzzers: $total executions in all"
echo "fuzzers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
