# The weather stations' table, stations.tsv: where each station that reports the weather is, by
# its code. Made at build time from Debian's weather-util-data (ISC licence) into the program
# folder, where the programs find it, and installed with the bitmaps everywhere they go.
# Without Qt too: the reader's tests read the real table.
#   NIMBREL_STATION_TABLE          the table in the program folder
#   nimbrel_station_table          the target that makes it
#   nimbrel_station_notice(COPYRIGHT LICENCE)  the list's copyright and its licence paragraph,
#                                  as Debian's copyright file of weather-util-data gives them

set(NIMBREL_STATIONS_SOURCE /usr/share/weather-util/stations.gz CACHE FILEPATH
    "weather-util-data's list of stations, from which the stations' table is made")
set(NIMBREL_STATIONS_COPYRIGHT_FILE /usr/share/doc/weather-util-data/copyright CACHE FILEPATH
    "Debian's copyright file of weather-util-data: the licence shipped with the table")
foreach(file ${NIMBREL_STATIONS_SOURCE} ${NIMBREL_STATIONS_COPYRIGHT_FILE})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: the weather stations' table is made from it "
                            "(Debian: weather-util-data; tools/install-deps.sh)")
    endif()
endforeach()
find_program(NIMBREL_GZIP gzip REQUIRED)

set(NIMBREL_STATION_TABLE ${NIMBREL_PROGRAM_DIR}/stations.tsv)
set(nimbrel_station_script ${PROJECT_SOURCE_DIR}/tools/make-station-table.cmake)
add_custom_command(
    OUTPUT ${NIMBREL_STATION_TABLE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NIMBREL_PROGRAM_DIR}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${NIMBREL_STATIONS_SOURCE} -DGZIP=${NIMBREL_GZIP}
            -DOUTPUT=${NIMBREL_STATION_TABLE} -P ${nimbrel_station_script}
    DEPENDS ${NIMBREL_STATIONS_SOURCE} ${nimbrel_station_script}
    COMMENT "Making the weather stations' table"
    VERBATIM)
add_custom_target(nimbrel_station_table ALL DEPENDS ${NIMBREL_STATION_TABLE})

function(nimbrel_station_notice copyright_out licence_out)
    file(READ ${NIMBREL_STATIONS_COPYRIGHT_FILE} text)
    # The first paragraph, Files: *, is the list's own; the others are about its sources.
    if(NOT text MATCHES "\nCopyright: ([^\n]+)\nLicense: (ISC\n( [^\n]*\n)+)")
        message(FATAL_ERROR "${NIMBREL_STATIONS_COPYRIGHT_FILE} holds no ISC licence")
    endif()
    set(${copyright_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    string(REGEX REPLACE "\n$" "" licence "${CMAKE_MATCH_2}")
    set(${licence_out} "License: ${licence}" PARENT_SCOPE)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${NIMBREL_STATIONS_COPYRIGHT_FILE})
endfunction()
