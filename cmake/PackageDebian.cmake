# The Debian package (cpack -G DEB in the build folder): the program folder in /opt/nimbrel, with
# links on PATH, and the menu entry, icons, manual pages, AppStream metainfo, copyright file and
# changelog in /usr/share where the system looks for them. Its library dependencies are computed
# from the programs by dpkg-shlibdeps (dpkg-dev). `./check.sh install` checks it with lintian.
#
# /opt/nimbrel is not writable for users: each user's settings file and themes (when no simulator
# is found) go to ~/.config/nimbrel, which the programs make on first use.
#
# The Maintainer field (and the copyright file's contact) is NIMBREL_MAINTAINER; set it for a
# release: cmake -DNIMBREL_MAINTAINER="Name <address>" ...

set(NIMBREL_MAINTAINER "Nimbrel maintainers <nimbrel@example.org>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbrel)
set(CPACK_PACKAGE_VERSION ${NIMBREL_FULL_VERSION})
set(CPACK_PACKAGE_VENDOR "Nimbrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Weather theme maker for Flight Simulator 9.0")
# One text, its lines shorter than 80 characters, as Debian's extended description wants.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Nimbrel shapes the weather of a 1024 km square with three greyscale maps and"
       "a few settings, and writes it as a weather theme for Microsoft Flight"
       "Simulator 9.0 (FS2004), also under Wine. nimbrel is the window, nimbrel-cli"
       "the same for scripts.")
set(CPACK_PACKAGE_CONTACT "${NIMBREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NIMBREL_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/nimbrel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fetching the weather over HTTPS: Qt's TLS back end is a plugin that loads OpenSSL at run time,
# which no program links, so dpkg-shlibdeps cannot see it (libssl3t64 is its name from Debian 13).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3 | libssl3t64")

# The copyright file (machine-readable, DEP-5), the changelog and the lintian overrides.
set(nimbrel_debian ${CMAKE_BINARY_DIR}/debian)
execute_process(COMMAND env LC_ALL=C date -u -R -d ${NIMBREL_RELEASE_DATE}
                OUTPUT_VARIABLE nimbrel_release_time OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
nimbrel_station_notice(NIMBREL_STATIONS_COPYRIGHT NIMBREL_STATIONS_LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${nimbrel_debian}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${nimbrel_debian}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides ${nimbrel_debian}/nimbrel COPYONLY)

# Rearranges CPack's staging tree once the project is installed into it (a cmake --install into a
# prefix of the user's choosing never writes to /usr).
set(NIMBREL_PACKAGE_FOLDER ${CPACK_PACKAGING_INSTALL_PREFIX}/${NIMBREL_INSTALL_FOLDER})
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageDebianSystem.cmake.in
               ${CMAKE_BINARY_DIR}/PackageDebianSystem.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/PackageDebianSystem.cmake)

include(CPack)
