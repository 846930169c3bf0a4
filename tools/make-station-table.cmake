# Makes the weather stations' table from weather-util-data's stations list: one station a line,
#   CODE <TAB> latitude <TAB> longitude <TAB> name
# in degrees with five decimals (north and east positive), UTF-8, sorted by code, after the
# list's own copyright lines. Stations without a position are left out. A CMake script, so that
# it runs on the build machine also when the programs are cross-built for Windows.
#   cmake -DSOURCE=stations.gz -DGZIP=gzip -DOUTPUT=stations.tsv -P make-station-table.cmake
foreach(variable SOURCE GZIP OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make-station-table: ${variable} is not given")
    endif()
endforeach()

execute_process(COMMAND ${GZIP} -dc ${SOURCE} OUTPUT_VARIABLE text ERROR_VARIABLE problem
                RESULT_VARIABLE failed)
if(failed)
    string(STRIP "${problem}" problem)
    message(FATAL_ERROR "make-station-table: cannot read ${SOURCE}: ${problem}")
endif()

# Lines as a CMake list: the bytes that a list gives a meaning of its own stand in for
# themselves as control characters until the table is written.
string(ASCII 1 semicolon)
string(ASCII 2 backslash)
string(ASCII 3 open_bracket)
string(ASCII 4 close_bracket)
string(REPLACE "\\" "${backslash}" text "${text}")
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${open_bracket}" text "${text}")
string(REPLACE "]" "${close_bracket}" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# Radians as 1e-7 units to degrees as 1e-5 units, in whole numbers (CMake has no others):
# degrees = radians * 57.295779513 (180 / pi, to 1e-9), rounded half away from zero.
function(to_degrees radians out)
    if(NOT radians MATCHES "^(-?)([0-9]+)\\.?([0-9]*)$")
        message(FATAL_ERROR "make-station-table: \"${radians}\" is no angle")
    endif()
    set(sign "${CMAKE_MATCH_1}")
    set(whole "${CMAKE_MATCH_2}")
    string(SUBSTRING "${CMAKE_MATCH_3}0000000" 0 7 fraction)
    # Without leading zeros, which math() would take for an octal number.
    string(REGEX MATCH "[1-9][0-9]*$" units "${whole}${fraction}")
    if(units STREQUAL "")
        set(units 0)
    endif()
    math(EXPR scaled "(${units} * 57295779513 + 50000000000) / 100000000000")
    if(scaled EQUAL 0)
        set(sign "")
    endif()
    math(EXPR whole_degrees "${scaled} / 100000")
    math(EXPR fraction_degrees "${scaled} % 100000 + 100000")
    string(SUBSTRING "${fraction_degrees}" 1 5 fraction_degrees)
    set(${out} "${sign}${whole_degrees}.${fraction_degrees}" PARENT_SCOPE)
endfunction()

set(notice)
set(in_notice TRUE)
set(stations)
set(code "")
# Appends the station read so far, when it has a position.
macro(finish_station)
    if(NOT code STREQUAL "" AND NOT latitude STREQUAL "" AND NOT longitude STREQUAL "")
        if(name STREQUAL "")
            set(name "${code}")
        endif()
        list(APPEND stations "${code}\t${latitude}\t${longitude}\t${name}")
    endif()
    set(code "")
endmacro()

foreach(line IN LISTS lines)
    if(in_notice)
        # The list's copyright and permission lines: its first comment paragraph.
        if(line MATCHES "^#(.*[^ ].*)$")
            string(APPEND notice "${line}\n")
            continue()
        endif()
        set(in_notice FALSE)
    endif()
    if(line MATCHES "^${open_bracket}([a-z0-9]+)${close_bracket}$")
        finish_station()
        string(TOUPPER "${CMAKE_MATCH_1}" code)
        set(name "")
        set(latitude "")
        set(longitude "")
    elseif(NOT code STREQUAL "" AND line MATCHES "^description = (.*)$")
        set(name "${CMAKE_MATCH_1}")
        # A few names came through an HTML page twice.
        string(REPLACE "&amp${semicolon}#39${semicolon}" "'" name "${name}")
        string(REPLACE "&#39${semicolon}" "'" name "${name}")
        string(REPLACE "\t" " " name "${name}")
        string(STRIP "${name}" name)
    elseif(NOT code STREQUAL "" AND line MATCHES "^location = \\(([-0-9.]+), ([-0-9.]+)\\)$")
        to_degrees(${CMAKE_MATCH_1} latitude)
        to_degrees(${CMAKE_MATCH_2} longitude)
    endif()
endforeach()
finish_station()

list(LENGTH stations count)
if(count LESS 1000)
    message(FATAL_ERROR "make-station-table: only ${count} stations with a position in ${SOURCE}")
endif()
list(SORT stations)
list(JOIN stations "\n" table)
set(table "# Weather stations: code, latitude, longitude (degrees, north and east positive), name.
# Made from weather-util-data's list of stations:
${notice}${table}\n")
string(REPLACE "${semicolon}" ";" table "${table}")
string(REPLACE "${backslash}" "\\" table "${table}")
string(REPLACE "${open_bracket}" "[" table "${table}")
string(REPLACE "${close_bracket}" "]" table "${table}")

# Written beside and then put in place, so that a stopped build leaves no half table.
file(WRITE "${OUTPUT}.part" "${table}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
