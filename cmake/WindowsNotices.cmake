# The notices that go with the Windows programs (in the zip and the installer): LICENSE.txt, the
# GPL's text, and THIRD-PARTY.txt, each part linked into the programs with its version, licence,
# copyright and licence text, where its source is found and how to relink with another Qt. The
# texts are copied from where this machine has them: Debian's common licences and copyright files,
# and the licence files the static Qt's build kept from its source (tools/build-qt-windows.sh).
# Both files get Windows line ends.
#   nimbrel_windows_notices(OUTPUT_FOLDER) sets NIMBREL_NOTICE_FILES to the two files.

set(nimbrel_qt_licences ${NIMBREL_QT_WINDOWS}/licenses)
set(nimbrel_common_licences /usr/share/common-licenses)
set(nimbrel_mingw_copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(nimbrel_gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)

# What Qt bundles and links in here: name | folder of its qt_attribution.json in Qt's source |
# licence files in that folder. (Qt Network's list of public suffixes, which its cookie jar
# consults, comes with the lookup libpsl wrote for it.)
set(nimbrel_qt_bundled
    "zlib|src/3rdparty/zlib|LICENSE"
    "libpng|src/3rdparty/libpng|LICENSE"
    "PCRE2|src/3rdparty/pcre2|LICENCE,LICENCE-SLJIT"
    "FreeType|src/3rdparty/freetype|LICENSE.txt,docs/FTL.TXT,ZLIB-LICENSE.txt,BDF-LICENSE.txt,PCF-LICENSE.txt"
    "HarfBuzz|src/3rdparty/harfbuzz-ng|COPYING"
    "The Public Suffix List|src/network/kernel|PSL-LICENSE.txt"
    "libpsl's lookup of the list|src/3rdparty/libpsl|src/LICENSE.chromium")

function(nimbrel_read_notice path out)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} is missing: the Windows notices are made from it (Qt's licence "
                            "files: run tools/build-qt-windows.sh once more; Debian's: "
                            "tools/install-deps.sh --test)")
    endif()
    file(READ ${path} text)
    string(REPLACE "\r" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endif()
endfunction()

# "name" of a qt_attribution.json: each value in the file, joined with `separator` (the file is
# not strict JSON: its copyright texts run over several lines).
function(nimbrel_attribution json name separator out)
    string(REGEX MATCHALL "\"${name}\": \"[^\"]*\"" found "${json}")
    set(values)
    foreach(entry IN LISTS found)
        string(REGEX REPLACE "^\"${name}\": \"(.*)\"$" "\\1" value "${entry}")
        string(STRIP "${value}" value)
        list(APPEND values "${value}")
    endforeach()
    list(REMOVE_DUPLICATES values)
    list(JOIN values "${separator}" values)
    set(${out} "${values}" PARENT_SCOPE)
endfunction()

function(nimbrel_debian_version package out)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR version STREQUAL "")
        message(FATAL_ERROR "The Windows notices name the version of Debian's ${package}, "
                            "which is not installed (tools/install-deps.sh --test)")
    endif()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

function(nimbrel_windows_notices folder)
    set(rule "================================================================================")
    nimbrel_read_notice(${nimbrel_qt_licences}/SOURCE qt_source)
    string(STRIP "${qt_source}" NIMBREL_QT_SOURCE)
    string(REGEX REPLACE "^qt6-base " "" NIMBREL_QT_SOURCE_VERSION "${NIMBREL_QT_SOURCE}")
    string(REPLACE "+" "%2B" NIMBREL_QT_SOURCE_VERSION_URL "${NIMBREL_QT_SOURCE_VERSION}")
    string(REGEX REPLACE "[+~-].*$" "" qt_version "${NIMBREL_QT_SOURCE_VERSION}")
    nimbrel_debian_version(mingw-w64-x86-64-dev NIMBREL_MINGW_VERSION)
    nimbrel_debian_version(gcc-mingw-w64-base NIMBREL_GCC_MINGW_VERSION)
    string(REGEX REPLACE "-.*$" "" gcc_version "${NIMBREL_GCC_MINGW_VERSION}")
    string(REGEX REPLACE "-.*$" "" mingw_version "${NIMBREL_MINGW_VERSION}")

    # The list of parts, and the licence texts in the same order.
    nimbrel_read_notice(${nimbrel_common_licences}/LGPL-3 lgpl)
    set(parts "1. Qt ${qt_version}: Qt Core, Qt Gui, Qt Widgets, Qt Network with its Schannel TLS
   back end, the windows platform and the Windows style.
   Licence: LGPL-3.0-only (the GNU Lesser General Public License, version 3: its
   text is below; it adds to the GNU GPL's, which is in LICENSE.txt).
   Copyright (C) The Qt Company Ltd. and other contributors.
")
    set(texts "${rule}\nQt ${qt_version}: GNU Lesser General Public License, version 3\n${rule}\n\n${lgpl}")
    set(number 1)
    foreach(entry IN LISTS nimbrel_qt_bundled)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 name)
        list(GET entry 1 dir)
        list(SUBLIST entry 2 -1 files)
        string(REPLACE "," ";" files "${files}")
        nimbrel_read_notice(${nimbrel_qt_licences}/${dir}/qt_attribution.json json)
        nimbrel_attribution("${json}" Version ", " version)
        nimbrel_attribution("${json}" LicenseId ", " licence)
        nimbrel_attribution("${json}" Copyright "\n" copyright)
        string(REPLACE "\n" "\n   " copyright "${copyright}")
        math(EXPR number "${number} + 1")
        string(APPEND parts "\n${number}. ${name} ${version}, inside Qt.
   Licence: ${licence} (texts below).
   ${copyright}
")
        foreach(file IN LISTS files)
            nimbrel_read_notice(${nimbrel_qt_licences}/${dir}/${file} text)
            string(APPEND texts "\n\n${rule}\n${name} ${version}: ${file}\n${rule}\n\n${text}")
        endforeach()
    endforeach()

    nimbrel_read_notice(${nimbrel_mingw_copyright} mingw)
    math(EXPR number "${number} + 1")
    string(APPEND parts "\n${number}. The MinGW-w64 run-time ${mingw_version} and its winpthreads (POSIX threads
   for Windows).
   Licences: ZPL-2.1, MIT, BSD and public-domain parts, as Debian's copyright
   file of mingw-w64-x86-64-dev lists them with their copyrights (below).
")
    string(APPEND texts "\n\n${rule}\nMinGW-w64 ${mingw_version} and winpthreads: Debian's copyright file\n${rule}\n\n${mingw}")

    nimbrel_read_notice(${nimbrel_gcc_copyright} gcc)
    string(FIND "${gcc}" "GCC RUNTIME LIBRARY EXCEPTION" start)
    set(end_text "requirements of the license of GCC.")
    string(FIND "${gcc}" "${end_text}" end)
    if(start EQUAL -1 OR end LESS start)
        message(FATAL_ERROR "${nimbrel_gcc_copyright} holds no GCC Runtime Library Exception")
    endif()
    string(LENGTH "${end_text}" end_length)
    math(EXPR length "${end} + ${end_length} - ${start}")
    string(SUBSTRING "${gcc}" ${start} ${length} exception)
    math(EXPR number "${number} + 1")
    string(APPEND parts "\n${number}. GCC's run-time libraries ${gcc_version} (libgcc, libstdc++).
   Licence: GPL-3.0-or-later WITH GCC-exception-3.1 (the GPL's text is in
   LICENSE.txt, the GCC Runtime Library Exception below).
   Copyright (C) Free Software Foundation, Inc.
")
    string(APPEND texts "\n\n${rule}\nGCC ${gcc_version}: GCC Runtime Library Exception\n${rule}\n\n${exception}\n")

    # Not linked in but beside the programs: the weather stations' table.
    nimbrel_station_notice(stations_copyright stations_licence)
    nimbrel_debian_version(weather-util-data NIMBREL_STATIONS_VERSION)
    # From the copyright file's form to plain text: lines without their leading space, " ." as
    # an empty line (twice, for empty lines one after another).
    string(REPLACE "License: ISC\n" "\n" stations_licence "${stations_licence}")
    string(REPLACE "\n .\n" "\n\n" stations_licence "${stations_licence}")
    string(REPLACE "\n .\n" "\n\n" stations_licence "${stations_licence}")
    string(REPLACE "\n " "\n" stations_licence "${stations_licence}")
    string(STRIP "${stations_licence}" stations_licence)
    math(EXPR number "${number} + 1")
    string(APPEND parts "\n${number}. The weather stations' table, stations.tsv beside the programs, made from
   the list of stations in weather-util-data ${NIMBREL_STATIONS_VERSION}.
   Licence: ISC (text below).
   ${stations_copyright}
")
    string(APPEND texts "\n\n${rule}\nweather-util-data ${NIMBREL_STATIONS_VERSION}: ISC licence\n${rule}\n\n${stations_licence}\n")

    set(NIMBREL_PARTS "${parts}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/THIRD-PARTY.txt.in
                   ${folder}/THIRD-PARTY.lf.txt @ONLY)
    file(READ ${folder}/THIRD-PARTY.lf.txt third_party)
    nimbrel_read_notice(${nimbrel_common_licences}/GPL-3 gpl)
    set(notices "${third_party}\n${texts}")
    foreach(pair "THIRD-PARTY.txt|notices" "LICENSE.txt|gpl")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 name)
        list(GET pair 1 variable)
        string(REPLACE "\n" "\r\n" text "${${variable}}")
        file(WRITE ${folder}/${name} "${text}")
    endforeach()
    file(REMOVE ${folder}/THIRD-PARTY.lf.txt)
    set(NIMBREL_NOTICE_FILES ${folder}/LICENSE.txt ${folder}/THIRD-PARTY.txt PARENT_SCOPE)
endfunction()
