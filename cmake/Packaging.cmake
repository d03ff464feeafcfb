# The Debian packages (cpack -G DEB in the build folder), one per install
# component: tavrin-list, the command alone, needing only the C and C++ run-time
# libraries; and tavrin-utility, the window, needing Qt 6 Widgets. Their
# dependencies are computed from the installed programs by dpkg-shlibdeps
# (package dpkg-dev). Included last from the top CMakeLists.txt, once every
# install rule is known.

set(CPACK_PACKAGE_NAME tavrin-utility)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrin Utility developers")
set(CPACK_PACKAGE_CONTACT ${TAVRIN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrin-utility)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TAVRIN_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE tavrin-utility)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tavrin/tavrin-utility)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed files are root's, whoever builds the packages.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each description is its synopsis line, then the long text (CPack indents it).
set(listing_text
    "The listing has one line per entry: the name, then optionally the full path,
the size and the modification date, separated by tabs; on request the
sub-folders are listed too.")

set(CPACK_DEBIAN_TAVRIN-LIST_PACKAGE_NAME tavrin-list)
set(CPACK_COMPONENT_TAVRIN-LIST_DESCRIPTION
    "list the contents of a folder as plain text
tavrin-list writes the contents of one folder to standard output as plain
text, for scripts and headless machines.
${listing_text}

This package holds the command alone; the window is in tavrin-utility.")

set(CPACK_DEBIAN_TAVRIN-UTILITY_PACKAGE_NAME tavrin-utility)
# The Qt platform plugin for Wayland sessions; the window runs through X11 without it.
set(CPACK_DEBIAN_TAVRIN-UTILITY_PACKAGE_RECOMMENDS qt6-wayland)
# The window's message without a display sends the user to the command.
set(CPACK_DEBIAN_TAVRIN-UTILITY_PACKAGE_SUGGESTS tavrin-list)
set(CPACK_COMPONENT_TAVRIN-UTILITY_DESCRIPTION
    "list the contents of a folder as plain text, in a window
Tavrin Utility 2 lists the contents of one folder in a window, ready to be
copied to the clipboard with one click and pasted into a document, a
spreadsheet or an e-mail.
${listing_text}

The same listing on a terminal is in the package tavrin-list.")
# CPack would put the project's one-line description in front of each of these.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingAtPackTime.cmake)

# A source archive of the tree, without build output and version-control data.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME tavrin-utility-${PROJECT_VERSION})
# Character classes rather than backslashes: the patterns pass through a generated
# CMake file, which would need every backslash doubled.
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/build-[^/]*/" "[.]swp$")

include(CPack)
