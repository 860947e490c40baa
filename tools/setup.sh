#!/usr/bin/env bash
# Installs what building and testing the library needs, from Debian's
# packages: the compilers and test libraries, scipy for the filter designer,
# and the mingw-w64 cross compiler with wine for the 32-bit Windows DLL.
#   tools/setup.sh          everything
#   tools/setup.sh --core   only what the native build and its tests need
set -euo pipefail

core=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev)
extra=(python3-numpy python3-scipy g++-mingw-w64-i686 wine wine32:i386)
wanted=("${core[@]}")
[ "${1:-}" = "--core" ] || wanted+=("${extra[@]}")

if [ "${1:-}" != "--core" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
missing=()
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
