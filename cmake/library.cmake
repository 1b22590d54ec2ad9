# The codec as a library for other programs: libkshift.a and libkshift.so.1
# with the C interface of kshift.h, a pkg-config file and a CMake package
# (find_package(kshift) gives kshift::kshift). Both libraries carry the
# codec's own objects; the program links kshiftcodec itself and needs no
# shared library at run time. Neither needs the C++ runtime.
include(CMakePackageConfigHelpers)

# The shared library may hold the codec's objects too: they are position
# independent, and nothing in them is visible outside the library.
set_target_properties(kshiftcodec PROPERTIES POSITION_INDEPENDENT_CODE ON
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The version of the interface, not of the project: it changes only when a
# program built against the library would no longer run with the new one.
set(KSHIFT_SOVERSION 1)

# The public header, with the project's version in its macros. The build
# tree shows programs this directory alone, as the installed tree does.
set(KSHIFT_INCLUDEDIR ${PROJECT_BINARY_DIR}/include)
configure_file(include/kshift.h.in ${KSHIFT_INCLUDEDIR}/kshift.h @ONLY)

foreach(kind STATIC SHARED)
  string(TOLOWER kshift${kind} target)
  add_library(${target} ${kind} src/codec/kshift.cpp)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:kshiftcodec>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kshift POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE ${KSHIFT_NO_RUNTIME})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${KSHIFT_INCLUDEDIR}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
set_target_properties(kshiftstatic PROPERTIES EXPORT_NAME kshift_static)
add_library(kshift::kshift ALIAS kshiftshared)
add_library(kshift::kshift_static ALIAS kshiftstatic)
# Only the kshift_ names are the library's; the version script keeps
# everything else out of the dynamic symbol table and gives them the
# interface's version.
set(KSHIFT_SYMBOLS ${PROJECT_SOURCE_DIR}/src/codec/kshift.map)
set_target_properties(kshiftshared PROPERTIES EXPORT_NAME kshift VERSION ${PROJECT_VERSION}
                      SOVERSION ${KSHIFT_SOVERSION} LINK_DEPENDS ${KSHIFT_SYMBOLS})
# The compiler driver links the C++ runtime in whether it is used or not.
target_link_options(kshiftshared PRIVATE -Wl,--version-script=${KSHIFT_SYMBOLS}
                    LINKER:--as-needed)

install(TARGETS kshiftshared kshiftstatic EXPORT kshiftTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${KSHIFT_INCLUDEDIR}/kshift.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development)
# pkg-config: found relative to the .pc file itself, so that the files work
# wherever `cmake --install --prefix` puts them.
set(KSHIFT_PCDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KSHIFT_PC_PREFIX ${CMAKE_INSTALL_PREFIX}/${KSHIFT_PCDIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KSHIFT_PC_PREFIX "${KSHIFT_PC_PREFIX}")
file(RELATIVE_PATH KSHIFT_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KSHIFT_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/kshift.pc.in kshift.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kshift.pc DESTINATION ${KSHIFT_PCDIR} COMPONENT development)

set(KSHIFT_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kshift)
install(EXPORT kshiftTargets NAMESPACE kshift:: DESTINATION ${KSHIFT_CMAKEDIR}
        COMPONENT development)
configure_package_config_file(cmake/kshiftConfig.cmake.in kshiftConfig.cmake
                              INSTALL_DESTINATION ${KSHIFT_CMAKEDIR})
write_basic_package_version_file(kshiftConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kshiftConfig.cmake ${PROJECT_BINARY_DIR}/kshiftConfigVersion.cmake
        DESTINATION ${KSHIFT_CMAKEDIR} COMPONENT development)
