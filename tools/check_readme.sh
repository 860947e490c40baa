#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Runs the README's C quick start, its install examples and its Python
# quick start as printed: each block that follows a
# "<!-- check_readme: NAME -->" line is taken from README.md, the C quick
# start saved as quickstart.c and the commands run from a folder that stands
# for the repository's root (include/, python/ and build/ of this tree). The
# one change: /opt/dtmf is a temporary prefix. The C quick start must print
# 123#, compiled as C and as C++; the Python one must end with '#'.
#   tools/check_readme.sh [BUILD_DIR]   (default build; built already)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)" || exit 1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }

# block NAME: the fenced block after the NAME marker, without its fences.
block() {
  awk -v name="<!-- check_readme: $1 -->" '
    $0 == name { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$root/README.md"
}

prefix="$work/prefix"
tree="$work/tree"
mkdir -p "$tree"
ln -s "$root/include" "$tree/include"
ln -s "$root/python" "$tree/python"
ln -s "$build" "$tree/build"

# run NAME EXPECTED [whole]: runs the NAME block's lines in the tree with
# /opt/dtmf as the temporary prefix, one by one (with "whole", as one
# script); the last line each prints must match the pattern EXPECTED
# (empty: anything).
run() {
  local name="$1" expected="$2" script out line
  script="$(block "$name")"
  if [ -z "$script" ]; then fail "README has no '$name' block"; return; fi
  script="${script//\/opt\/dtmf/$prefix}"
  local -a pieces=()
  if [ "${3:-}" = whole ]; then pieces=("$script"); else mapfile -t pieces <<<"$script"; fi
  for line in "${pieces[@]}"; do
    [ -n "$line" ] || continue
    if ! out="$(cd "$tree" && bash -euo pipefail -c "$line" 2>&1)"; then
      echo "$out" | tail -20; fail "$name: $line"; return
    fi
    # shellcheck disable=SC2053  # EXPECTED is a pattern
    if [ -n "$expected" ] && [[ "$(tail -1 <<<"$out")" != $expected ]]; then
      echo "$out" | tail -20; fail "$name: printed '$(tail -1 <<<"$out")', expected '$expected': $line"; return
    fi
  done
  pass "$name"
}

block quickstart.c >"$tree/quickstart.c"
if [ -s "$tree/quickstart.c" ]; then
  # Warnings too, in both languages.
  if cc -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only -I"$root/include" "$tree/quickstart.c" \
     && c++ -x c++ -std=c++17 -Wall -Wextra -Werror -pedantic -fsyntax-only -I"$root/include" "$tree/quickstart.c"; then
    pass "quickstart.c compiles without warnings as C99 and C++17"
  else
    fail "quickstart.c compiles without warnings as C99 and C++17"
  fi
else
  fail "README has no quickstart.c block"
fi
run "build quickstart" "123#"
run install ""
block CMakeLists.txt >"$tree/CMakeLists.txt"
run "build with find_package" "123#"
run "build with pkg-config" "123#"
run "python quick start" "# *" whole

echo "check_readme: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
