# The manual page, the documents, and a Debian package built by
# `cpack -G DEB`.

# Manual pages are installed compressed, as Debian expects, where gzip is at
# hand; man reads a page either way, so the build needs no more than the
# compiler.
find_program(GZIP gzip)
if(NOT GZIP)
  message(STATUS "gzip not found: the manual pages are installed uncompressed, and the Debian "
                 "package cannot be built (install gzip)")
endif()

# Installs docs/NAME.SECTION into manSECTION, in the given install component.
function(kshift_manpage name section target component)
  set(source ${PROJECT_SOURCE_DIR}/docs/${name}.${section})
  set(page ${source})
  if(GZIP)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.${section}.gz)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${GZIP} -9 -n -c ${source} > ${page}
                       DEPENDS ${source}
                       VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${page})
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

kshift_manpage(kshift 1 manpage program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps a package's licence as share/doc/NAME/copyright.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Whoever builds a package to hand on puts their own address here.
set(KSHIFT_MAINTAINER "kshift developers <kshift@example.org>"
    CACHE STRING "Maintainer of the Debian package, as NAME <ADDRESS>")

# A Debian package carries a changelog in Debian's format; its version is
# the project's.
set(KSHIFT_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${KSHIFT_CHANGELOG} @ONLY)
if(GZIP)
  add_custom_command(OUTPUT ${KSHIFT_CHANGELOG}.gz
                     COMMAND ${GZIP} -9 -n -c ${KSHIFT_CHANGELOG} > ${KSHIFT_CHANGELOG}.gz
                     DEPENDS ${KSHIFT_CHANGELOG}
                     VERBATIM)
  add_custom_target(debchangelog ALL DEPENDS ${KSHIFT_CHANGELOG}.gz)
  install(FILES ${KSHIFT_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME kshift)
set(CPACK_PACKAGE_VENDOR "kshift developers")
set(CPACK_PACKAGE_CONTACT "${KSHIFT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Korean text between EUC-KR and ISO-2022-KR")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KSHIFT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION
    "kshift is a filter that converts Korean text between the 8-bit form of
KS C 5601 (EUC-KR) and 7-bit ISO-2022-KR, the form used in mail (RFC 1557),
both ways. It is byte-exact, streams in constant memory and rejects no
input.")
# The program, the shared library and its development files in a package each.
include(${PROJECT_SOURCE_DIR}/cmake/librarypackage.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The package's Depends: comes from what the binary links against, never
# from a guess: cpack stops, naming what to install, where it cannot be had.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/cpackcheck.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/cpackcheck.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpackcheck.cmake)
include(CPack)
