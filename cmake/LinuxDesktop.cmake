# What a Linux desktop shows of the installed programs beyond their menu entry: a 48 px icon beside
# the scalable one, the software centres' description (AppStream metainfo) and a manual page of
# each program, made at build time from its own --help (tools/manual-page.sh, help2man). Without
# rsvg-convert or help2man (Debian: librsvg2-bin, help2man) a build leaves those parts out and
# says so; the Debian package insists on them.
find_program(NIMBREL_RSVG_CONVERT rsvg-convert)
find_program(NIMBREL_HELP2MAN help2man)

# The AppStream id is the project's web address reversed (https://nimbrel.example.org:
# org.example.nimbrel), as AppStream asks.
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" nimbrel_host "${NIMBREL_HOMEPAGE}")
string(TOLOWER "${nimbrel_host}" nimbrel_host)
string(REPLACE "." ";" nimbrel_host_parts "${nimbrel_host}")
list(REVERSE nimbrel_host_parts)
list(JOIN nimbrel_host_parts "." NIMBREL_APPSTREAM_ID)
set(NIMBREL_METAINFO_FILE ${CMAKE_BINARY_DIR}/desktop/${NIMBREL_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/src/ui/nimbrel.metainfo.xml.in ${NIMBREL_METAINFO_FILE} @ONLY)

# Installs the extras for `programs` (the targets installed into the program folder).
function(nimbrel_install_desktop_extras programs)
    set(out ${CMAKE_BINARY_DIR}/desktop)
    install(FILES ${NIMBREL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(made)

    if(NIMBREL_RSVG_CONVERT)
        add_custom_command(
            OUTPUT ${out}/nimbrel.png
            COMMAND ${NIMBREL_RSVG_CONVERT} -w 48 -h 48 -o ${out}/nimbrel.png
                    ${PROJECT_SOURCE_DIR}/src/ui/nimbrel.svg
            DEPENDS ${PROJECT_SOURCE_DIR}/src/ui/nimbrel.svg
            COMMENT "Making the 48 px icon from nimbrel.svg"
            VERBATIM)
        list(APPEND made ${out}/nimbrel.png)
        install(FILES ${out}/nimbrel.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
    else()
        message(STATUS "rsvg-convert not found: no 48 px icon (Debian: librsvg2-bin)")
    endif()

    # (Not in a sanitizer build: its programs are for the tests, and their reports at exit would
    # end up in the pages.)
    if(NIMBREL_HELP2MAN AND NOT CMAKE_CROSSCOMPILING AND NOT NIMBREL_SANITIZE)
        set(what_nimbrel "make weather themes for Flight Simulator 9.0")
        set(what_nimbrel-cli "make weather themes for Flight Simulator 9.0 without the window")
        foreach(program IN LISTS programs)
            set(page ${out}/${program}.1.gz)
            add_custom_command(
                OUTPUT ${page}
                COMMAND ${PROJECT_SOURCE_DIR}/tools/manual-page.sh $<TARGET_FILE:${program}> ${page}
                        ${what_${program}}
                DEPENDS ${program} ${PROJECT_SOURCE_DIR}/tools/manual-page.sh
                COMMENT "Making the manual page ${program}(1) from its help"
                VERBATIM)
            list(APPEND made ${page})
            install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        endforeach()
    elseif(NOT NIMBREL_HELP2MAN)
        message(STATUS "help2man not found: no manual pages (Debian: help2man)")
    endif()
    add_custom_target(nimbrel_desktop_extras ALL DEPENDS ${made})
endfunction()
