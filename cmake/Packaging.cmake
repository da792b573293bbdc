# Installs the man pages and the user's manual, and describes the Debian package that
# `cpack -G DEB` builds from the installed tree (programs, library, support files, docs).

# Debian keeps a package's documents under its own name.
set(QLX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/qlx)
file(GLOB QLX_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*.1)
install(FILES ${QLX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB QLX_MANUAL CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md)
install(FILES ${QLX_MANUAL} DESTINATION ${QLX_DOC_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${QLX_DOC_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/lib/README.md DESTINATION ${QLX_DOC_DIR}/library
        RENAME README.md)
file(GLOB QLX_EXAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/*)
install(FILES ${QLX_EXAMPLE_FILES} DESTINATION ${QLX_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME qlx)
set(CPACK_PACKAGE_VENDOR "the QLX developers")
set(CPACK_PACKAGE_CONTACT "the QLX developers <qlx@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BASIC compiler for PIC microcontrollers")
set(CPACK_PACKAGE_DESCRIPTION
    "QLX compiles programs in a BASIC dialect for PIC microcontrollers into assembler made of\n\
macro invocations, assembles them with gputils into a .hex file and, on request, rewrites the\n\
debug file so that gpsim steps through BASIC lines. The package holds the compiler, its\n\
assembler driver zk, the shared library libqlx with its header, the processor files, macro\n\
file and runtime library, the man pages and the user's manual.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ run-time libraries come from dpkg-shlibdeps where it is installed (dpkg-dev);
# without it the package names them without versions.
find_program(QLX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QLX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gputils")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, gputils")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gpsim")
# Packages carry stripped programs; gzip keeps the package build within a few seconds.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
