# novixemu_add_screen_test: a screen test as one line of a program's CMakeLists.txt.
#
#   novixemu_add_screen_test(NAME PROGRAM target-or-path TOUCH script FRAMES n [n ...]
#                            REFERENCES folder [TOLERANCE channel-difference] [TIMEOUT seconds]
#                            [ENVIRONMENT NAME=value ...])
#
# adds the CTest test NAME, which runs the program headless (NOVIXEMU_FRONTEND=headless, fast)
# with the touch script, captures the chosen frames (numbered from 1, as NOVIXEMU_CAPTURE_FRAMES
# counts them) and compares each, frame-NNNNNN.png, with the reviewed picture of the same name
# in REFERENCES: exactly, or with each colour channel allowed to differ by up to TOLERANCE
# (0 to 255). The run ends after the last chosen frame (or at the script's end, which is then a
# failure: the frame was never shown), and must end with status 0. TOUCH and REFERENCES are
# relative to the calling CMakeLists.txt's folder; TIMEOUT is 120 s unless given.
#
# On a mismatch the test fails, names each differing frame's first differing pixel, and leaves
# frame-NNNNNN_err.png (what the run showed) and frame-NNNNNN_diff.png (the differing pixels red)
# in <build folder>/novixemu-screen-tests/NAME/. After a deliberate change, look at them and
# rewrite the references: NOVIXEMU_UPDATE_REFERENCES=1 ctest -R NAME.
#
# The comparison is the novixemu tool's (`novixemu compare`, the imported target novixemu::tool);
# a cross build runs the program and the tool through CMAKE_CROSSCOMPILING_EMULATOR.

function(novixemu_add_screen_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;TOUCH;REFERENCES;TOLERANCE;TIMEOUT"
        "FRAMES;ENVIRONMENT")
    set(where "novixemu_add_screen_test(${name})")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${where}: unexpected ${arg_UNPARSED_ARGUMENTS}: expected PROGRAM, "
            "TOUCH, FRAMES, REFERENCES and optionally TOLERANCE, TIMEOUT, ENVIRONMENT")
    endif()
    foreach(required PROGRAM TOUCH FRAMES REFERENCES)
        if(NOT arg_${required})
            message(FATAL_ERROR "${where}: no ${required}: expected PROGRAM target-or-path "
                "TOUCH script FRAMES n... REFERENCES folder")
        endif()
    endforeach()
    foreach(frame IN LISTS arg_FRAMES)
        if(NOT frame MATCHES "^[1-9][0-9]*$")
            message(FATAL_ERROR "${where}: FRAMES ${frame}: expected frame numbers from 1")
        endif()
    endforeach()
    if(NOT DEFINED arg_TOLERANCE)
        set(arg_TOLERANCE 0)
    endif()
    if(NOT arg_TOLERANCE MATCHES "^[0-9]+$" OR arg_TOLERANCE GREATER 255)
        message(FATAL_ERROR "${where}: TOLERANCE ${arg_TOLERANCE}: expected 0 to 255")
    endif()
    if(NOT DEFINED arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    if(TARGET ${arg_PROGRAM})
        set(program $<TARGET_FILE:${arg_PROGRAM}>)
    else()
        get_filename_component(program ${arg_PROGRAM} ABSOLUTE)
    endif()
    get_filename_component(touch ${arg_TOUCH} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${touch})
        message(FATAL_ERROR "${where}: TOUCH ${touch}: no such touch script")
    endif()
    get_filename_component(references ${arg_REFERENCES} ABSOLUTE
        BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN arg_FRAMES "," frames)
    # A list would split the command's arguments; the runner splits these again.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" run_with)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} "-DNAME=${name}" "-DPROGRAM=${program}" "-DTOUCH=${touch}"
            "-DFRAMES=${frames}" "-DREFERENCES=${references}" "-DTOLERANCE=${arg_TOLERANCE}"
            "-DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/novixemu-screen-tests/${name}"
            "-DTOOL=$<TARGET_FILE:novixemu::tool>" "-DRUN_WITH=${run_with}"
            "-DTIMEOUT=${arg_TIMEOUT}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/novixemu-run-screen-test.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS screen)
    if(arg_ENVIRONMENT)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${arg_ENVIRONMENT})
    endif()
endfunction()
