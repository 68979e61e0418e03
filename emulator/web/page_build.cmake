# What the page's build sets up before the rest: threads, SIMD and zlib.
#
# zlib for the page is compiled with the rest from the source of Debian's zlib package, which
# fetch_zlib_source.sh unpacks (apt checks it against the archive's signed index). Emscripten's
# own ports would download from elsewhere; the page uses exactly the library the native build has.
set(NOVIXEMU_ZLIB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/debian-source/zlib" CACHE PATH
    "Unpacked source of Debian's zlib package (emulator/web/fetch_zlib_source.sh)")
if(NOT EXISTS "${NOVIXEMU_ZLIB_SOURCE_DIR}/inflate.c")
    message(FATAL_ERROR "zlib source: ${NOVIXEMU_ZLIB_SOURCE_DIR}/inflate.c not found: expected "
        "Debian's zlib source there (run emulator/web/fetch_zlib_source.sh, or ./setup.sh web)")
endif()

# Every thread of the page shares the module's memory, so every object is built for threads.
add_compile_options(-pthread)
add_link_options(-pthread)
# WebAssembly's 128-bit SIMD, with emscripten's SSE2 intrinsics over it: the display engine's
# four-pixel blending (render/four_lanes.h, render/blend.h) takes the same path as on x86.
add_compile_options(-msimd128 -msse2)

add_library(zlib_page STATIC)
foreach(name adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
        inftrees trees uncompr zutil)
    target_sources(zlib_page PRIVATE "${NOVIXEMU_ZLIB_SOURCE_DIR}/${name}.c")
endforeach()
target_include_directories(zlib_page SYSTEM PUBLIC "${NOVIXEMU_ZLIB_SOURCE_DIR}")
# zlib's own code is not ours to hold to our warnings.
target_compile_options(zlib_page PRIVATE -w)
target_compile_definitions(zlib_page PRIVATE HAVE_UNISTD_H)
add_library(ZLIB::ZLIB ALIAS zlib_page)
