# The Windows download, made by CPack: dist/Nimbrel-<version>-win64.zip with one folder, Nimbrel\,
# holding both programs, the four bitmaps, the weather stations' table and the notices
# (LICENSE.txt, THIRD-PARTY.txt).
# Unzipped into a folder the user can write (nb.ini and, without a simulator, the themes are
# written beside the program), it runs as it is: Qt, the C++ run-time and winpthreads are linked
# into the programs. tools/build-windows.sh also makes the installer from the same files.
set(NIMBREL_ZIP_FOLDER Nimbrel)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsNotices.cmake)
nimbrel_windows_notices(${CMAKE_BINARY_DIR}/notices)
install(TARGETS nimbrel nimbrel-cli RUNTIME DESTINATION ${NIMBREL_ZIP_FOLDER}
        COMPONENT windows_zip)
install(FILES ${NIMBREL_ASSET_FILES} ${NIMBREL_NOTICE_FILES} DESTINATION ${NIMBREL_ZIP_FOLDER}
        COMPONENT windows_zip)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Nimbrel)
set(CPACK_PACKAGE_VENDOR Nimbrel)
set(CPACK_PACKAGE_VERSION ${NIMBREL_FULL_VERSION})
set(nimbrel_zip_name Nimbrel-${NIMBREL_FULL_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${nimbrel_zip_name})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
# Only the zip's own folder: the Linux install's desktop entry and icon stay out.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows_zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Where the zip and the installer land, for the tests that unpack or run them.
set(NIMBREL_WINDOWS_ZIP ${PROJECT_SOURCE_DIR}/dist/${nimbrel_zip_name}.zip)
set(NIMBREL_WINDOWS_SETUP ${PROJECT_SOURCE_DIR}/dist/${nimbrel_zip_name}-setup.exe)

# The installer's script: the zip folder's files one by one, so that the uninstaller takes away
# exactly those.
set(NIMBREL_SETUP_INSTALL)
set(NIMBREL_SETUP_REMOVE)
set(setup_files nimbrel${CMAKE_EXECUTABLE_SUFFIX} nimbrel-cli${CMAKE_EXECUTABLE_SUFFIX})
foreach(file IN LISTS NIMBREL_ASSET_FILES NIMBREL_NOTICE_FILES)
    cmake_path(GET file FILENAME name)
    list(APPEND setup_files ${name})
endforeach()
foreach(name IN LISTS setup_files)
    string(APPEND NIMBREL_SETUP_INSTALL "    File \"\${STAGE}\\${name}\"\n")
    string(APPEND NIMBREL_SETUP_REMOVE "    Delete \"$INSTDIR\\${name}\"\n")
endforeach()
set(NIMBREL_SETUP_ICON ${CMAKE_BINARY_DIR}/resources/nimbrel.ico)
set(NIMBREL_SETUP_FILE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/nimbrel-setup.nsi.in
               ${CMAKE_BINARY_DIR}/installer/nimbrel-setup.nsi @ONLY)
