# The Windows download, made by CPack: dist/Nimbrel-<version>-win64.zip with one folder, Nimbrel\,
# holding both programs and the four bitmaps. Unzipped into a folder the user can write (nb.ini
# and, without a simulator, the themes are written beside the program), it runs as it is: Qt, the
# C++ run-time and winpthreads are linked into the programs.
set(NIMBREL_ZIP_FOLDER Nimbrel)
install(TARGETS nimbrel nimbrel-cli RUNTIME DESTINATION ${NIMBREL_ZIP_FOLDER}
        COMPONENT windows_zip)
install(FILES ${NIMBREL_ASSET_FILES} DESTINATION ${NIMBREL_ZIP_FOLDER} COMPONENT windows_zip)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Nimbrel)
set(CPACK_PACKAGE_VENDOR Nimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(nimbrel_zip_name Nimbrel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${nimbrel_zip_name})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
# Only the zip's own folder: the Linux install's desktop entry and icon stay out.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows_zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Where the zip lands, for the tests that unpack it.
set(NIMBREL_WINDOWS_ZIP ${PROJECT_SOURCE_DIR}/dist/${nimbrel_zip_name}.zip)
