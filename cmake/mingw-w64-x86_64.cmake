# Cross-build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64); the programs run
# under Wine, so ctest runs the Windows tests on this machine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -S . -B build-win
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The posix-threads variant, so std::thread and std::mutex are there for whoever needs them.
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-posix ${mingw_prefix}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-posix ${mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres windres)

# A static Qt for Windows (tools/build-qt-windows.sh), when one is named with
# -DNIMBREL_QT_WINDOWS=PREFIX; its tools (moc, rcc, uic) are the host Qt's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${NIMBREL_QT_WINDOWS})
if(NIMBREL_QT_WINDOWS)
    set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host Qt whose tools the build runs")
    file(GLOB nimbrel_host_info /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
    if(nimbrel_host_info)
        list(GET nimbrel_host_info 0 nimbrel_host_info)
        cmake_path(GET nimbrel_host_info PARENT_PATH nimbrel_host_info)
        cmake_path(GET nimbrel_host_info PARENT_PATH QT_HOST_PATH_CMAKE_DIR)
    endif()
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, so a test program runs without a DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(NIMBREL_WINE NAMES wine wine64 PATHS /usr/bin /usr/lib/wine)
if(NIMBREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NIMBREL_WINE})
endif()
