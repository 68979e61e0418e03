# The copyright file every package carries (share/doc/<package>/copyright), in Debian's
# machine-readable format: the project's MIT licence (LICENSE), the licence of the font the
# built-in fonts are rendered from (emulator/render/FONT_LICENSE), and the libraries the
# binaries load, which their own packages license.
#   novixemu_write_copyright(OUTPUT contact)

# `text`'s lines as a field's continuation lines: each begun with a space, an empty one ".".
function(novixemu_copyright_field_text text result)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(out "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE " +$" "" line "${line}")
        if(line STREQUAL "")
            set(line ".")
        endif()
        string(APPEND out " ${line}\n")
    endforeach()
    set(${result} "${out}" PARENT_SCOPE)
endfunction()

function(novixemu_write_copyright output contact)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE mit)
    # The permission notice only: from "Permission" to the end of the warranty disclaimer.
    string(REGEX MATCH "Permission is hereby granted.*SOFTWARE\\.\n" mit "${mit}")
    file(READ ${PROJECT_SOURCE_DIR}/emulator/render/FONT_LICENSE font)
    string(REGEX REPLACE "^.*License: bitstream-vera\n" "" font "${font}")
    novixemu_copyright_field_text("${mit}" mit)
    novixemu_copyright_field_text("${font}" font)
    file(WRITE ${output} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: veltra-gauges
Upstream-Contact: ${contact}
Comment: The binaries load zlib, libpng and giflib, and the window module SDL2, from
 their own packages (zlib1g, libpng16-16, libgif7, libsdl2-2.0-0), whose licences are
 in /usr/share/doc/<package>/copyright. The Windows zips carry those libraries built
 in, with their licences in licences/.

Files: *
Copyright: 2026 the Veltra gauges demo authors
License: Expat

Files: emulator/render/builtin_font_data.cpp
Copyright: 2003 Bitstream, Inc.
 DejaVu changes are in the public domain.
Comment: The emulator's built-in fonts 26 and 28 are rendered from DejaVu Sans.
License: Bitstream-Vera

License: Expat
${mit}
License: Bitstream-Vera
${font}")
endfunction()
