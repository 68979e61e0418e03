# What both Windows toolchain files share; GAUGES_MINGW_ARCH is i686 or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GAUGES_MINGW_ARCH})
set(triplet ${GAUGES_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# libpng and SDL2, built by windows/build_dependencies.sh, and zlib from libz-mingw-w64-dev.
get_filename_component(repository ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(GAUGES_WINDOWS_DEPS ${repository}/build/windows-deps/${GAUGES_MINGW_ARCH}
    CACHE PATH "Prefix of the Windows dependencies")
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${GAUGES_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
set(ENV{PKG_CONFIG_LIBDIR} "${GAUGES_WINDOWS_DEPS}/lib/pkgconfig:/usr/${triplet}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Every target renders the same pixels: SSE2 arithmetic for floats on i686 too, never x87.
if(GAUGES_MINGW_ARCH STREQUAL "i686")
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
# One file per program: the C++ and thread run-times are linked in, so nothing else must sit
# beside gauges.exe and novixemu.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${repository}/windows/wine_run.sh)
# Test discovery runs each program under Wine: at test time, once the prefix is there.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
