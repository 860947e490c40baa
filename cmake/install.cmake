# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Install rules: the header, the shared library (with its soname), a static
# library, the command-line tool, a CMake package (find_package(dtmf) gives
# dtmf::dtmf and dtmf::dtmf_static) and pkg-config files (dtmf.pc for the
# shared library, dtmf-static.pc for the static one).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DTMF_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dtmf)
set(DTMF_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The DLL keeps its plain name and image header; only ELF gets a soname.
if(NOT WIN32)
  set_target_properties(dtmf PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/dtmf.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS dtmf EXPORT dtmfTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The installed static library is the library's objects with the trace as
# configured plus the loader glue: dtmf_core leaves the glue out (its users
# drive the module lifecycle themselves), and without it a host's every
# create call would fail. The glue is a constructor that nothing refers to,
# so hosts link the archive whole (the package and dtmf-static.pc do that).
if(NOT WIN32)
  add_library(dtmf_static STATIC $<TARGET_OBJECTS:dtmf_objects> $<TARGET_OBJECTS:dtmf_allocation_objects>
              $<TARGET_OBJECTS:dtmf_trace_objects>
              ${PROJECT_SOURCE_DIR}/src/interface/lifecycle_linux.cpp)
  target_include_directories(dtmf_static
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(dtmf_static PRIVATE DTMF_BUILDING_LIBRARY)
  target_link_libraries(dtmf_static PRIVATE $<BUILD_INTERFACE:dtmf_build_flags>)
  set_target_properties(dtmf_static PROPERTIES OUTPUT_NAME dtmf EXPORT_NAME dtmf_static_archive)
  dtmf_hide_symbols(dtmf_static)
  install(TARGETS dtmf_static EXPORT dtmfTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

if(TARGET dtmf_tool)
  set_target_properties(dtmf_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS dtmf_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT dtmfTargets NAMESPACE dtmf:: DESTINATION ${DTMF_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dtmfConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/dtmfConfig.cmake
                              INSTALL_DESTINATION ${DTMF_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/dtmfConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/dtmfConfig.cmake ${PROJECT_BINARY_DIR}/dtmfConfigVersion.cmake
        DESTINATION ${DTMF_INSTALL_CMAKEDIR})

# pkg-config files locate the prefix from their own folder, so that an
# install with `cmake --install --prefix` elsewhere stays usable.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(DTMF_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH DTMF_PC_UP "/prefix/${DTMF_INSTALL_PKGCONFIGDIR}" "/prefix")
  string(REGEX REPLACE "/$" "" DTMF_PC_UP "${DTMF_PC_UP}")
  set(DTMF_PC_PREFIX "\${pcfiledir}/${DTMF_PC_UP}")
endif()
set(DTMF_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
set(DTMF_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
foreach(dir LIBDIR INCLUDEDIR)
  if(NOT IS_ABSOLUTE "${DTMF_PC_${dir}}")
    set(DTMF_PC_${dir} "\${prefix}/${DTMF_PC_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/dtmf.pc.in ${PROJECT_BINARY_DIR}/dtmf.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dtmf.pc DESTINATION ${DTMF_INSTALL_PKGCONFIGDIR})
if(TARGET dtmf_static)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/dtmf-static.pc.in ${PROJECT_BINARY_DIR}/dtmf-static.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/dtmf-static.pc DESTINATION ${DTMF_INSTALL_PKGCONFIGDIR})
endif()
