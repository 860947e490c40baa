#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Builds the 32-bit Windows DLL with the mingw-w64 i686 cross compiler,
# checks its export and import tables, runs tests/windows/host.c against it
# under wine and compares the rendered bytes with the Linux build's.
#
#   tools/check_windows_dll.sh [NATIVE_BUILD_DIR]
#
# NATIVE_BUILD_DIR: a configured and built native tree holding
# lib/libdtmf.so (e.g. build). Without it the script builds the native
# library itself under build-mingw/native.
#
# Needs Debian's cmake, gcc, g++-mingw-w64-i686, wine and wine32:i386.
# Everything it writes stays under build-mingw/ (the wine prefix included).
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-mingw"
OUT="$BUILD/check"
JOBS="${DTMF_JOBS:-8}"
PREFIX=i686-w64-mingw32
EXPECTED_EXPORTS="DTMF_CreateCoder DTMF_CreateDecoder DTMF_Decoder DTMF_DeleteObject
DTMF_GenerateSignal DTMF_GetIDVersion DTMF_GetNumberOfSymbolsInReceiveBuffer
DTMF_GetOutputBufferSize DTMF_GetReceiveBufferSizeInSymbols DTMF_GetSymbolInReceiveBuffer
DTMF_IsReceiveBufferFull DTMF_PopSymbolFromReceiveBuffer DTMF_PopSymbolEvent DTMF_PeekToneInProgress"
# System DLLs the library may import; anything else (above all the MinGW
# runtime: libgcc_s*, libstdc++*, libwinpthread*) would have to ship with it.
ALLOWED_IMPORTS="kernel32.dll msvcrt.dll ntdll.dll user32.dll advapi32.dll"

passed=0
failed=0
pass() { echo "ok:   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
finish() {
  if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then
    echo "check_windows_dll: PASS"
  else
    echo "check_windows_dll: FAIL"
  fi
  echo "windows_dll: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
  exit $?
}
# A step whose failure leaves nothing further to check.
abort() { fail "$1"; [ -n "${2:-}" ] && [ -f "$2" ] && tail -n 40 "$2"; finish; }

for tool in cmake cc "$PREFIX-gcc" "$PREFIX-g++" "$PREFIX-objdump" "$PREFIX-nm" wine wineboot wineserver; do
  command -v "$tool" >/dev/null 2>&1 ||
    abort "$tool not found (packages: cmake gcc g++-mingw-w64-i686 wine wine32:i386)"
done
mkdir -p "$OUT"

# --- cross build -----------------------------------------------------------
if ! cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-i686.cmake" \
     -DCMAKE_BUILD_TYPE=Release -DDTMF_WERROR=ON >"$OUT/configure.log" 2>&1; then
  abort "configure the cross build" "$OUT/configure.log"
fi
if ! cmake --build "$BUILD" --target dtmf -j"$JOBS" >"$OUT/build.log" 2>&1; then
  abort "build dtmf.dll" "$OUT/build.log"
fi
DLL="$BUILD/bin/dtmf.dll"
IMPLIB="$BUILD/lib/libdtmf.dll.a"
[ -f "$DLL" ] && [ -f "$IMPLIB" ] || abort "build dtmf.dll: $DLL or $IMPLIB missing"
pass "dtmf.dll built"

# --- export table: the twelve names and the extension, undecorated --------
"$PREFIX-objdump" -p "$DLL" >"$OUT/dll-headers.txt" 2>&1 || abort "objdump -p dtmf.dll"
exports="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$OUT/dll-headers.txt" |
           sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)"
expected="$(echo $EXPECTED_EXPORTS | tr ' ' '\n' | sort)"
if [ "$exports" = "$expected" ]; then
  pass "exports: exactly the 12 DTMF_ names and the two extensions, undecorated"
else
  fail "exports differ from the 12 DTMF_ names and the two extensions:"
  diff <(echo "$expected") <(echo "$exports") | sed 's/^/      /'
fi

# --- cdecl: the import library names each export _NAME, with no @N ----------
implib_syms="$("$PREFIX-nm" "$IMPLIB" 2>/dev/null | awk '$2 == "T" {print $3}' | sort -u)"
expected_syms="$(echo "$expected" | sed 's/^/_/')"
if [ "$implib_syms" = "$expected_syms" ]; then
  pass "calling convention: cdecl (no @N decoration)"
else
  fail "import library symbols are not the cdecl names:"
  diff <(echo "$expected_syms") <(echo "$implib_syms") | sed 's/^/      /'
fi

# --- imports: system DLLs only ------------------------------------------------
imports="$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' "$OUT/dll-headers.txt" | tr 'A-Z' 'a-z' | sort -u)"
bad=""
for dll in $imports; do
  case " $ALLOWED_IMPORTS " in *" $dll "*) ;; *) bad="$bad $dll" ;; esac
done
if [ -z "$imports" ]; then
  fail "imports: no import table found"
elif [ -z "$bad" ]; then
  pass "imports: system DLLs only ($(echo $imports))"
else
  fail "imports beyond the system DLLs:$bad"
fi

# --- host.exe and the Linux twin ----------------------------------------------
CFLAGS_COMMON=(-std=c11 -O2 -Wall -Wextra -Werror -I"$ROOT/include" -I"$ROOT/tests/windows")
if ! "$PREFIX-gcc" "${CFLAGS_COMMON[@]}" -msse2 -mfpmath=sse -static "$ROOT/tests/windows/host.c" \
     -o "$BUILD/bin/host.exe" >"$OUT/host-build.log" 2>&1; then
  abort "build host.exe" "$OUT/host-build.log"
fi

NATIVE="${1:-}"
if [ -z "$NATIVE" ]; then
  NATIVE="$BUILD/native"
  if ! cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=Release -DDTMF_WERROR=ON \
       -DDTMF_BUILD_TESTS=OFF -DDTMF_BUILD_BENCH=OFF >"$OUT/native-configure.log" 2>&1; then
    abort "configure the native build" "$OUT/native-configure.log"
  fi
  if ! cmake --build "$NATIVE" --target dtmf -j"$JOBS" >"$OUT/native-build.log" 2>&1; then
    abort "build the native libdtmf.so" "$OUT/native-build.log"
  fi
fi
NATIVE="$(cd "$NATIVE" 2>/dev/null && pwd)" || abort "native build directory ${1:-} not found"
[ -f "$NATIVE/lib/libdtmf.so" ] || abort "no lib/libdtmf.so in $NATIVE"
if ! cc "${CFLAGS_COMMON[@]}" "$ROOT/tests/windows/render_linux.c" -L"$NATIVE/lib" -ldtmf \
     -Wl,-rpath,"$NATIVE/lib" -o "$OUT/render_linux" >"$OUT/twin-build.log" 2>&1; then
  abort "build render_linux" "$OUT/twin-build.log"
fi
rm -f "$OUT/linux.bin" "$BUILD/bin/windows.bin"
if "$OUT/render_linux" "$OUT/linux.bin" >"$OUT/twin-run.log" 2>&1; then
  pass "Linux twin rendered and passed its checks"
else
  fail "Linux twin (render_linux):"
  sed 's/^/      /' "$OUT/twin-run.log"
fi

# --- host.exe under wine: private prefix, no display, no first-run dialogs ---
export WINEPREFIX="$BUILD/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installers, no menu entries; a home of its own so that
# nothing is written outside the build directory.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME
export HOME="$BUILD/winehome"
mkdir -p "$HOME"
stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

start=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! timeout 120 wineboot -i </dev/null >"$OUT/wineboot.log" 2>&1; then
    abort "create the wine prefix (wineboot -i)" "$OUT/wineboot.log"
  fi
  # Let the first-run setup finish before the host runs.
  timeout 60 wineserver -w >/dev/null 2>&1 || true
fi
if (cd "$BUILD/bin" && timeout 120 wine host.exe windows.bin dtmf.dll </dev/null >"$OUT/host-run.log" 2>&1); then
  pass "host.exe under wine passed its checks ($((SECONDS - start)) s)"
else
  fail "host.exe under wine:"
  sed 's/^/      /' "$OUT/host-run.log"
fi
stop_wineserver

# --- same bytes on both ------------------------------------------------------
if [ ! -f "$OUT/linux.bin" ] || [ ! -f "$BUILD/bin/windows.bin" ]; then
  fail "byte comparison: an output file is missing"
elif cmp -s "$OUT/linux.bin" "$BUILD/bin/windows.bin"; then
  pass "dtmf.dll output identical to the Linux build ($(wc -c <"$OUT/linux.bin") bytes)"
else
  differing="$(cmp -l "$OUT/linux.bin" "$BUILD/bin/windows.bin" 2>/dev/null | wc -l)"
  fail "dtmf.dll output differs from the Linux build: $differing byte(s) differ; $(cmp "$OUT/linux.bin" "$BUILD/bin/windows.bin" 2>&1 | head -n 1)"
fi

finish
