# What the Windows programs get besides their code: the program's icon, made from nimbrel.svg at
# build time, and a version resource with the project's version. (A static Qt links the default
# plugins, the windows platform, the Windows style and, with Qt Network, the Schannel TLS back end,
# into each program on its own.)
enable_language(RC)
find_program(NIMBREL_RSVG_CONVERT rsvg-convert)
find_program(NIMBREL_ICOTOOL icotool)
if(NOT NIMBREL_RSVG_CONVERT OR NOT NIMBREL_ICOTOOL)
    message(FATAL_ERROR "rsvg-convert and icotool make the program's icon "
                        "(Debian: librsvg2-bin icoutils; tools/install-deps.sh --test)")
endif()

set(nimbrel_icon ${CMAKE_BINARY_DIR}/resources/nimbrel.ico)
set(nimbrel_icon_pngs)
set(nimbrel_icon_commands)
foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_BINARY_DIR}/resources/nimbrel-${size}.png)
    list(APPEND nimbrel_icon_pngs ${png})
    list(APPEND nimbrel_icon_commands
         COMMAND ${NIMBREL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                 ${PROJECT_SOURCE_DIR}/src/ui/nimbrel.svg)
endforeach()
# The largest picture stays PNG inside the icon, as Windows expects of 256 x 256.
list(POP_BACK nimbrel_icon_pngs nimbrel_icon_large)
add_custom_command(
    OUTPUT ${nimbrel_icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    ${nimbrel_icon_commands}
    COMMAND ${NIMBREL_ICOTOOL} -c -o ${nimbrel_icon} ${nimbrel_icon_pngs}
            --raw=${nimbrel_icon_large}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/ui/nimbrel.svg
    COMMENT "Making the program's icon from nimbrel.svg"
    VERBATIM)
add_custom_target(nimbrel_icon DEPENDS ${nimbrel_icon})

# Adds the icon and a version resource describing the program to `target`.
function(nimbrel_add_windows_resources target description)
    set(NIMBREL_RC_NAME ${target})
    set(NIMBREL_RC_DESCRIPTION ${description})
    set(NIMBREL_RC_ICON ${nimbrel_icon})
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(NIMBREL_RC_${part} ${PROJECT_VERSION_${part}})
        if(NOT NIMBREL_RC_${part})
            set(NIMBREL_RC_${part} 0)
        endif()
    endforeach()
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
                                PROPERTIES OBJECT_DEPENDS ${nimbrel_icon})
    target_sources(${target} PRIVATE ${rc})
    add_dependencies(${target} nimbrel_icon)
endfunction()

nimbrel_add_windows_resources(nimbrel "Nimbrel, weather themes for Flight Simulator 9.0")
nimbrel_add_windows_resources(nimbrel-cli "Nimbrel command-line tool")

