#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Installs what building and testing the library needs, from Debian's
# packages.
#   tools/setup.sh --core   the native build and its tests: compilers, test
#                           and benchmark libraries, the tool's libraries,
#                           numpy, pytest, soundfile and Dask's distributed
#                           scheduler for the Python package, GStreamer
#                           with its Python bindings for the plugin and its
#                           tests
#   tools/setup.sh          also what CI checks beyond that: scipy for the
#                           filter designer, the mingw-w64 cross compiler and
#                           wine for the Windows DLL, clang for the fuzzers,
#                           clang-tidy, valgrind, and the peer library and
#                           matplotlib for the benchmarks and the report, and
#                           GStreamer's detector for the plugin's bench
set -euo pipefail

core=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libcli11-dev nlohmann-json3-dev libsndfile1-dev libsoxr-dev python3-numpy python3-pytest python3-soundfile
      python3-distributed python3-venv
      libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools gstreamer1.0-plugins-base
      gstreamer1.0-plugins-good python3-gi gir1.2-gstreamer-1.0)
extra=(python3-scipy g++-mingw-w64-i686 wine wine32:i386 clang libclang-rt-14-dev clang-tidy valgrind
       libspandsp-dev python3-matplotlib gstreamer1.0-plugins-bad)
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
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
