# The Debian package (cpack -G DEB in the build folder): the installed tree under /opt/nimbrel,
# with links on PATH, the menu entry and the icon where the system looks for them. Its library
# dependencies are computed from the programs by dpkg-shlibdeps (dpkg-dev).
#
# /opt/nimbrel is not writable for users: each user's settings file and themes (when no simulator
# is found) go to ~/.config/nimbrel, which the programs make on first use.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}${NIMBREL_VERSION_LETTER})
set(CPACK_PACKAGE_VENDOR "Nimbrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Weather theme maker for Flight Simulator 9.0")
set(CPACK_PACKAGE_DESCRIPTION
    "Nimbrel shapes the weather of a 1024 km square with three greyscale maps and a few settings, "
    "and writes it as a weather theme for Microsoft Flight Simulator 9.0 (FS2004), also under Wine. "
    "nimbrel is the window, nimbrel-cli the same for scripts.")
set(NIMBREL_PACKAGE_CONTACT "Nimbrel maintainers <nimbrel@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${NIMBREL_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/nimbrel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The parts outside /opt/nimbrel, made by CPack's own install only (a cmake --install into a
# prefix of the user's choosing never writes to /usr).
set(NIMBREL_PACKAGE_FOLDER ${CPACK_PACKAGING_INSTALL_PREFIX}/${NIMBREL_INSTALL_FOLDER})
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageDebianSystem.cmake.in
               ${CMAKE_BINARY_DIR}/PackageDebianSystem.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/PackageDebianSystem.cmake)

include(CPack)
