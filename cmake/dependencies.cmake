# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Every outside library the project may use, looked up once here; the
# targets below test the *_FOUND results and link the imported targets.
# None is needed for the library itself.
#   DTMF_SNDFILE, DTMF_SOXR  the tool, its tests and fuzzer, the recordings
#                            scorer and the quality report's speech family
#   DTMF_SPANDSP             the peer in the benchmarks and the reports
#   CLI11, nlohmann_json     the tool (and nlohmann_json its tests)
#   benchmark                the micro-benchmarks
#   GTest                    the tests
#   DTMF_GSTREAMER           the GStreamer plugin
if(CMAKE_CROSSCOMPILING)
  return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(DTMF_SNDFILE QUIET IMPORTED_TARGET sndfile)
  pkg_check_modules(DTMF_SOXR QUIET IMPORTED_TARGET soxr)
  pkg_check_modules(DTMF_SPANDSP QUIET IMPORTED_TARGET spandsp)
  if(DTMF_BUILD_GSTREAMER)
    pkg_check_modules(DTMF_GSTREAMER QUIET IMPORTED_TARGET gstreamer-1.0 gstreamer-audio-1.0 gstreamer-base-1.0)
  endif()
endif()
find_package(Threads REQUIRED)
if(DTMF_BUILD_TOOLS)
  find_package(CLI11 QUIET)
  find_package(nlohmann_json QUIET)
endif()
if(DTMF_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
if(DTMF_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
