# Test programs linked with the static library look for the window module beside themselves, as
# libnovixemu.so does beside itself: a copy of the module goes into this folder.
if(NOVIXEMU_WINDOW)
    add_custom_target(window_module_beside_tests ALL
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:novixemu_window>
            ${CMAKE_CURRENT_BINARY_DIR}/
        DEPENDS novixemu_window)
endif()

# The run loop's recordings: GIF files and touch scripts, headless.
find_package(PNG REQUIRED)
add_executable(emulator_recording_tests
    gif_test.cpp
    gif_decoder.cpp
    dot_program.cpp
    touch_record_test.cpp
    touch_read_order_test.cpp
)
target_link_libraries(emulator_recording_tests PRIVATE novixemu_static test_support
    GTest::gtest_main GIF::GIF PNG::PNG)
gtest_discover_tests(emulator_recording_tests DISCOVERY_TIMEOUT 30)

if(NOVIXEMU_WINDOW)
    # The window's parts without a display, then the window module under X with real input
    # (xdotool). The X tests share one display and find their window by its title, so they run
    # one at a time; and alone, since the window runs in realtime: on two CPUs shared with
    # another suite (a sanitizer build above all) its program misses most frames' deadlines, and a
    # recorded session then has too few pictures built from the same touch to compare.
    add_executable(emulator_window_tests
        window_test.cpp
        gif_decoder.cpp
        dot_program.cpp
    )
    # The X tests drive the window with xdotool, a Linux program; a Windows build's window is
    # run under Wine by tests/cross_target instead.
    if(NOT WIN32)
        target_sources(emulator_window_tests PRIVATE window_x_test.cpp)
    endif()
    target_link_libraries(emulator_window_tests PRIVATE novixemu_static novixemu_window_parts test_support
        GTest::gtest_main GIF::GIF PNG::PNG)
    target_compile_definitions(emulator_window_tests PRIVATE
        NOVIXEMU_LIBRARY="$<TARGET_FILE:novixemu>")
    add_dependencies(emulator_window_tests novixemu)
    gtest_discover_tests(emulator_window_tests DISCOVERY_TIMEOUT 30
        PROPERTIES RESOURCE_LOCK x_display RUN_SERIAL TRUE)
endif()

# Loading the window module, through the library and the demo as separate processes (Linux: the
# Windows module is loaded by tests/cross_target's window test).
if(NOT WIN32)
add_executable(emulator_module_tests module_loading_test.cpp dot_program.cpp gif_decoder.cpp)
target_link_libraries(emulator_module_tests PRIVATE novixemu_static test_support GTest::gtest_main GIF::GIF
    PNG::PNG)
target_compile_definitions(emulator_module_tests PRIVATE
    NOVIXEMU_LIBRARY="$<TARGET_FILE:novixemu>" GAUGES_PROGRAM="$<TARGET_FILE:gauges>")
if(NOVIXEMU_WINDOW)
    target_compile_definitions(emulator_module_tests PRIVATE
        NOVIXEMU_WINDOW_MODULE="$<TARGET_FILE:novixemu_window>")
endif()
add_dependencies(emulator_module_tests novixemu gauges)
gtest_discover_tests(emulator_module_tests DISCOVERY_TIMEOUT 30)
endif()
