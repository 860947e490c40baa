#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Installs the library into a temporary prefix and builds the example hosts
# against it, once through find_package(dtmf) and once through pkg-config,
# then runs them and checks that each decodes what it rendered.
#   tools/check_install.sh [BUILD_DIR]
# With BUILD_DIR (configured already, or to be configured there) the build
# is brought up to date and installed from it; without it the project is
# configured and built in a temporary folder.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${DTMF_JOBS:-8}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
finish() {
  echo "check_install: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# Builds or configures+builds; the install needs everything built.
build="${1:-$work/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DDTMF_BUILD_TESTS=OFF -DDTMF_BUILD_BENCH=OFF >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; fail "configure the project"; finish; }
fi
if cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; then pass "build $build"; else
  tail -30 "$work/build.log"; fail "build $build"; finish
fi

# The version has one source, the header's identifier 0xMMmmpp00; the
# soname carries its major number.
version_id="$(sed -n 's/^#define DTMF_VERSION_ID \(0x[0-9A-Fa-f]*\)$/\1/p' "$root/include/dtmf.h")"
[ -n "$version_id" ] || { fail "no DTMF_VERSION_ID in include/dtmf.h"; finish; }
so="libdtmf.so.$((version_id >> 24))"

prefix="$work/prefix"
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then pass "install into a fresh prefix"; else
  cat "$work/install.log"; fail "install into a fresh prefix"; finish
fi

# The installed files, wherever GNUInstallDirs put the library folder.
config="$(find "$prefix" -name dtmfConfig.cmake | head -1)"
pcfile="$(find "$prefix" -name dtmf.pc | head -1)"
libdir="$(dirname "$(find "$prefix" -name "$so" | head -1)")"
missing=""
for f in "$prefix/include/dtmf.h" "$libdir/libdtmf.so" "$libdir/$so" "$libdir/libdtmf.a" \
         "$config" "$(dirname "$config")/dtmfConfigVersion.cmake" "$pcfile" "$(dirname "$pcfile")/dtmf-static.pc"; do
  [ -n "$f" ] && [ -e "$f" ] || missing="$missing ${f:-(not found)}"
done
if [ -z "$missing" ]; then pass "header, libraries, CMake package and pkg-config files"; else
  fail "installed files missing:$missing"
fi
soname="$(readelf -d "$libdir/$so" 2>/dev/null | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')"
if [ "$soname" = "$so" ] && [ -L "$libdir/libdtmf.so" ]; then pass "soname $so"; else
  fail "soname is '$soname', expected $so"
fi
# loads_prefix_library BINARY: the binary's shared library is the prefix's.
loads_prefix_library() {
  local found
  found="$(ldd "$1" | sed -n "s/^[[:space:]]*${so//./\\.} => \\([^ ]*\\) .*/\\1/p")"
  [ -n "$found" ] && [ "$(readlink -f "$found")" = "$(readlink -f "$libdir/$so")" ]
}
if [ -e "$build/bin/dtmf" ] || grep -q "/bin/dtmf$" "$work/install.log"; then
  if [ -x "$prefix/bin/dtmf" ] && loads_prefix_library "$prefix/bin/dtmf"; then
    pass "tool installed, finds the prefix's library"
  else
    fail "tool not installed or not linked to $libdir"
  fi
fi

# run_host NAME BINARY: runs a host; it must exit 0 and print the symbols
# it sent as the ones it received. A shared host must take the prefix's
# library, not one installed elsewhere on the machine.
run_host() {
  local name="$1" binary="$2" out sent received
  if [ ! -x "$binary" ]; then fail "$name: not built"; return; fi
  if ldd "$binary" | grep -q "libdtmf.so" && ! loads_prefix_library "$binary"; then
    fail "$name: does not load $libdir/$so"; return
  fi
  if ! out="$("$binary" 2>&1)"; then echo "$out"; fail "$name: exit status"; return; fi
  sent="$(sed -n 's/^sent: *//p' <<<"$out")"
  received="$(sed -n 's/^received: *//p' <<<"$out")"
  if [ -n "$sent" ] && [ "$sent" = "$received" ] && grep -qi "^version: *$version_id\$" <<<"$out"; then
    pass "$name: received $received"
  else
    echo "$out"; fail "$name: output"
  fi
}

# Through find_package(dtmf): the hosts get an rpath into the prefix.
hosts="$work/hosts"
if cmake -S "$root/examples/installed" -B "$hosts" -DCMAKE_PREFIX_PATH="$prefix" >"$work/hosts.log" 2>&1 \
   && cmake --build "$hosts" -j"$jobs" >>"$work/hosts.log" 2>&1; then
  pass "find_package(dtmf) project builds"
else
  cat "$work/hosts.log"; fail "find_package(dtmf) project builds"
fi
run_host "cmake host_c" "$hosts/host_c"
run_host "cmake host_cpp" "$hosts/host_cpp"
run_host "cmake host_c_static" "$hosts/host_c_static"
if [ -x "$hosts/host_c_static" ] && ldd "$hosts/host_c_static" | grep -q libdtmf; then
  fail "cmake host_c_static loads a shared libdtmf"
fi

# The static library from a project that enables C alone: the package
# brings the C++ runtime along.
conly="$work/conly"
mkdir -p "$conly"
cat >"$conly/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(dtmf_c_only LANGUAGES C)
find_package(dtmf $((version_id >> 24)) REQUIRED)
add_executable(host_c_only_static "$root/examples/host.c")
target_link_libraries(host_c_only_static PRIVATE dtmf::dtmf_static)
CMAKE
if cmake -S "$conly" -B "$conly/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/conly.log" 2>&1 \
   && cmake --build "$conly/build" >>"$work/conly.log" 2>&1; then
  run_host "C-only cmake host_c_static" "$conly/build/host_c_only_static"
else
  cat "$work/conly.log"; fail "C-only project links dtmf::dtmf_static"
fi

# Through pkg-config, with a plain compiler call as the README gives it: an
# rpath into the prefix finds the shared library of host_c; host_cpp is
# run with LD_LIBRARY_PATH instead.
export PKG_CONFIG_PATH="$(dirname "$pcfile")"
cc_ok() { "$@" >"$work/cc.log" 2>&1 || { cat "$work/cc.log"; return 1; }; }
if cc_ok cc -std=c99 -Wall -Wextra -Werror "$root/examples/host.c" -o "$work/pc_host_c" $(pkg-config --cflags --libs dtmf) -Wl,-rpath,"$libdir" \
   && cc_ok c++ -std=c++17 -Wall -Wextra -Werror "$root/examples/host.cpp" -o "$work/pc_host_cpp" $(pkg-config --cflags --libs dtmf) \
   && cc_ok cc -std=c99 -Wall -Wextra -Werror "$root/examples/host.c" -o "$work/pc_host_c_static" $(pkg-config --cflags --libs dtmf-static); then
  pass "pkg-config hosts compile"
else
  fail "pkg-config hosts compile"
fi
run_host "pkg-config host_c" "$work/pc_host_c"
LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" run_host "pkg-config host_cpp" "$work/pc_host_cpp"
run_host "pkg-config host_c_static" "$work/pc_host_c_static"

finish
