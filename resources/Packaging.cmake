# The Debian package (cpack -G DEB in the build folder). Everything the project
# installs goes into the one package "tavrin-utility"; its dependencies are
# computed from the installed programs by dpkg-shlibdeps (package dpkg-dev).

set(TAVRIN_PACKAGE_CONTACT "Tavrin Utility developers <maintainers@tavrin.invalid>"
    CACHE STRING "Maintainer of the Debian package: name <e-mail>")

set(CPACK_PACKAGE_NAME tavrin-utility)
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrin Utility developers")
set(CPACK_PACKAGE_CONTACT ${TAVRIN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the contents of a folder as plain text")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrin Utility 2 lists the contents of one folder, and on request its
sub-folders, one line per entry: the name, then optionally the full path, the
size and the modification date, separated by tabs. The listing can be copied
to the clipboard with one click. The package also holds tavrin-list, which
writes the same listing to standard output, for scripts.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrin-utility)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed files are root's, whoever builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A source archive of the tree, without build output and version-control data.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME tavrin-utility-${CMAKE_PROJECT_VERSION})
# Character classes rather than backslashes: the patterns pass through a generated
# CMake file, which would need every backslash doubled.
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/build-[^/]*/" "[.]swp$")

include(CPack)
