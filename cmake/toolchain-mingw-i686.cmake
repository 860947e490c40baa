# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Cross build for 32-bit Windows with the mingw-w64 i686 compilers:
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DTMF_MINGW_PREFIX i686-w64-mingw32)
# The win32 thread model needs no winpthread runtime; fall back to the
# default alternative where only that is installed.
find_program(CMAKE_C_COMPILER NAMES ${DTMF_MINGW_PREFIX}-gcc-win32 ${DTMF_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${DTMF_MINGW_PREFIX}-g++-win32 ${DTMF_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${DTMF_MINGW_PREFIX}-windres)
find_program(CMAKE_OBJDUMP NAMES ${DTMF_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${DTMF_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
