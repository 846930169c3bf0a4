# GoogleTest for a cross-build: compiled from the sources Debian's googletest package installs,
# with the same toolchain as the tests, and offered under the names find_package(GTest) gives.
set(NIMBREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross-builds")
if(NOT EXISTS ${NIMBREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${NIMBREL_GOOGLETEST_SOURCE} "
                        "(Debian: apt-get install googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${NIMBREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
        add_library(GTest::${lib} ALIAS ${lib})
    endif()
endforeach()

# Each test case as its own ctest entry would start Wine once per case, and discovering them
# after each link would run every test program at build time: one entry per program instead.
function(gtest_discover_tests target)
    cmake_parse_arguments(arg "" "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;DISCOVERY_TIMEOUT;DISCOVERY_MODE"
                          "EXTRA_ARGS;PROPERTIES;TEST_LIST" ${ARGN})
    set(working_directory ${CMAKE_CURRENT_BINARY_DIR})
    if(arg_WORKING_DIRECTORY)
        set(working_directory ${arg_WORKING_DIRECTORY})
    endif()
    add_test(NAME ${arg_TEST_PREFIX}${target}${arg_TEST_SUFFIX}
             COMMAND ${target} ${arg_EXTRA_ARGS}
             WORKING_DIRECTORY ${working_directory})
    if(arg_PROPERTIES)
        set_tests_properties(${arg_TEST_PREFIX}${target}${arg_TEST_SUFFIX} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()
