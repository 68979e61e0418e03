# What the page's build sets up before the rest: threads, SIMD, zlib and giflib.
#
# zlib and giflib for the page are compiled with the rest from the source of Debian's packages,
# which fetch_debian_source.sh unpacks (apt checks them against the archive's signed index).
# Emscripten's own ports would download from elsewhere; the page uses exactly the libraries the
# native build has.
set(NOVIXEMU_ZLIB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/debian-source/zlib" CACHE PATH
    "Unpacked source of Debian's zlib package (emulator/frontends/page/fetch_debian_source.sh)")
set(NOVIXEMU_GIFLIB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/debian-source/giflib" CACHE PATH
    "Unpacked source of Debian's giflib package (emulator/frontends/page/fetch_debian_source.sh)")
foreach(source IN ITEMS "${NOVIXEMU_ZLIB_SOURCE_DIR}/inflate.c"
        "${NOVIXEMU_GIFLIB_SOURCE_DIR}/egif_lib.c")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${source} not found: expected Debian's source there (run "
            "emulator/frontends/page/fetch_debian_source.sh, or ./setup.sh web)")
    endif()
endforeach()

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

# giflib has only a Makefile for Unix: its library is the eight C files that Makefile lists.
add_library(giflib_page STATIC)
foreach(name dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize)
    target_sources(giflib_page PRIVATE "${NOVIXEMU_GIFLIB_SOURCE_DIR}/${name}.c")
endforeach()
target_include_directories(giflib_page SYSTEM PUBLIC "${NOVIXEMU_GIFLIB_SOURCE_DIR}")
target_compile_options(giflib_page PRIVATE -w)
add_library(GIF::GIF ALIAS giflib_page)
