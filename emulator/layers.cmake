# One target per layer of the emulator, each compiled against an include root of its own that
# holds only what the layer may include: the folders below it (as links into the source tree),
# or single headers of a folder it sees only through them (the session sees the chip only through
# core/chip_face.h). An include that climbs a layer names a file that is not there, and does not
# compile. The same picture is in DESIGN.md ("Layers"); tests/layers checks that the two and the
# code agree.
#
#   novixemu_layer(<target> <folder> SEES <folder or folder/file.h> ... [PUBLIC_HEADER])
#
# <folder> is the layer's own (it always sees itself); PUBLIC_HEADER also puts the public header
# (include/novixemu.h) in reach. The target gets hidden visibility and position-independent code,
# as everything linked into libnovixemu.so.
function(novixemu_layer target folder)
    cmake_parse_arguments(LAYER "PUBLIC_HEADER" "" "SEES" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/emulator_layers/${target})
    file(REMOVE_RECURSE ${root})
    foreach(seen IN LISTS folder LAYER_SEES)
        get_filename_component(parent ${root}/${seen} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${NOVIXEMU_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
    endforeach()
    # A layer without sources yet (an INTERFACE library) compiles nothing: its root waits.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    target_include_directories(${target} PRIVATE ${root})
    if(LAYER_PUBLIC_HEADER)
        target_include_directories(${target} PRIVATE ${NOVIXEMU_SOURCE_DIR}/include)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON NOVIXEMU_LAYER_ROOT ${root})
endfunction()
