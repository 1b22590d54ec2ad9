# The manual pages and the documents, as `cmake --install` puts them in
# place; debian/ shares them out among the Debian packages.

# Manual pages are installed compressed, as Debian expects, where gzip is at
# hand; man reads a page either way, so the build needs no more than the
# compiler.
find_program(GZIP gzip)
if(NOT GZIP)
  message(STATUS "gzip not found: the manual pages are installed uncompressed (install gzip)")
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
kshift_manpage(kshift 3 libmanpage development)
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps a package's licence as share/doc/NAME/copyright.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
