# One screen test, run by CTest as `cmake -P` (novixemu_add_screen_test in
# novixemu-screen-test.cmake writes the call): the program headless with its touch script, the
# chosen frames compared with the reviewed pictures, or written as the new references when
# NOVIXEMU_UPDATE_REFERENCES=1.
#   -DNAME -DPROGRAM -DTOUCH -DFRAMES=n,n -DREFERENCES -DTOLERANCE -DOUTPUT -DTOOL -DRUN_WITH
#   -DTIMEOUT
cmake_minimum_required(VERSION 3.17)

set(frames_dir ${OUTPUT}/frames)
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
string(REPLACE "," ";" frame_list "${FRAMES}")
string(REPLACE "|" ";" run_with "${RUN_WITH}")
set(last_frame 0)
foreach(frame IN LISTS frame_list)
    if(frame GREATER last_frame)
        set(last_frame ${frame})
    endif()
endforeach()

# Only these settings: a variable of the caller's environment must not change what is drawn or
# where it goes.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=NOVIXEMU_TRACE --unset=NOVIXEMU_RECORD
        --unset=NOVIXEMU_TOUCH_RECORD --unset=NOVIXEMU_SCALE NOVIXEMU_FRONTEND=headless
        NOVIXEMU_SPEED=fast NOVIXEMU_TOUCH=${TOUCH} NOVIXEMU_CAPTURE=${frames_dir}
        NOVIXEMU_CAPTURE_FRAMES=${FRAMES} NOVIXEMU_FRAMES=${last_frame} NOVIXEMU_STATS=0
        ${run_with} ${PROGRAM}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT ${TIMEOUT})
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${NAME}: ${PROGRAM} ended with status ${status} (touch script "
        "${TOUCH}); it printed:\n${output}")
endif()

# frame-000060.png, as the capture names frame 60.
function(frame_file_name frame result)
    string(LENGTH "${frame}" digits)
    set(name ${frame})
    while(digits LESS 6)
        string(PREPEND name 0)
        math(EXPR digits "${digits} + 1")
    endwhile()
    set(${result} frame-${name}.png PARENT_SCOPE)
endfunction()

set(update "$ENV{NOVIXEMU_UPDATE_REFERENCES}")
set(failures "")
foreach(frame IN LISTS frame_list)
    frame_file_name(${frame} file)
    set(actual ${frames_dir}/${file})
    set(reference ${REFERENCES}/${file})
    if(NOT EXISTS ${actual})
        string(APPEND failures "\n  frame ${frame} was not shown: the run ended before it "
            "(the touch script's end, or the program's)")
    elseif(update STREQUAL "1")
        file(MAKE_DIRECTORY ${REFERENCES})
        file(COPY_FILE ${actual} ${reference})
        message(STATUS "${NAME}: wrote ${reference}")
    elseif(NOT EXISTS ${reference})
        string(APPEND failures "\n  no reviewed picture ${reference}: look at ${actual} and, if "
            "it is right, write the references with NOVIXEMU_UPDATE_REFERENCES=1 ctest -R ${NAME}")
    else()
        execute_process(
            COMMAND ${run_with} ${TOOL} compare ${actual} ${reference} --tolerance ${TOLERANCE}
                --out ${OUTPUT}
            RESULT_VARIABLE compared OUTPUT_VARIABLE said ERROR_VARIABLE said)
        string(STRIP "${said}" said)
        if(compared STREQUAL "1")
            string(REGEX REPLACE "\\.png$" "_err.png" error_picture ${OUTPUT}/${file})
            file(COPY_FILE ${actual} ${error_picture})
            string(APPEND failures "\n  ${said}\n  what the run showed: ${error_picture}")
        elseif(NOT compared STREQUAL "0")
            string(APPEND failures "\n  ${said}")
        endif()
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${NAME}: the screens differ from the reviewed pictures in "
        "${REFERENCES}:${failures}\nAfter a deliberate change, look at the pictures and rewrite "
        "the references: NOVIXEMU_UPDATE_REFERENCES=1 ctest -R ${NAME}")
endif()
