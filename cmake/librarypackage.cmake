# The library's manual page and documents, and Debian's split into three
# packages: the program (kshift), the shared library named after its SONAME
# (libkshift1), and what building against it takes (libkshift-dev).
# Included by packaging.cmake ahead of CPack.

kshift_manpage(kshift 3 libmanpage development)

set(KSHIFT_PACKAGE_program kshift)
set(KSHIFT_PACKAGE_library libkshift${KSHIFT_SOVERSION})
set(KSHIFT_PACKAGE_development libkshift-dev)

# Every Debian package carries the licence and the changelog in a share/doc
# directory of its own; the program's are installed with it.
foreach(component library development)
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KSHIFT_PACKAGE_${component}})
  install(FILES LICENSE DESTINATION ${docdir} RENAME copyright COMPONENT ${component})
  if(TARGET debchangelog)
    install(FILES ${KSHIFT_CHANGELOG}.gz DESTINATION ${docdir} COMPONENT ${component})
  endif()
endforeach()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${KSHIFT_PACKAGE_${component}})
endforeach()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "This is the shared library libkshift.so.1, the converter of kshift for
other programs: it converts Korean text between the 8-bit form of KS C 5601
(EUC-KR) and 7-bit ISO-2022-KR, both ways, in the manner of iconv(3).")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "These are the files for building programs against libkshift: the header
kshift.h, the static library, a pkg-config file, a CMake package and the
manual page kshift(3).")
# The library's package says which programs it serves (shlibs), and has
# the dynamic linker's cache renewed when it is installed or removed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${KSHIFT_PACKAGE_library} (= ${PROJECT_VERSION})")
