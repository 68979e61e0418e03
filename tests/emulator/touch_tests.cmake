# The touch panel, calibration, logo, touch scripts and autopilot.
add_executable(emulator_touch_tests
    touch_panel_test.cpp
    calibration_test.cpp
    logo_test.cpp
    touch_script_test.cpp
    touch_autopilot_test.cpp
    touch_program.cpp
    touch_run_test.cpp
)
# Pins itself to two CPUs with Linux's affinity calls.
if(NOT WIN32)
    target_sources(emulator_touch_tests PRIVATE calibration_race_test.cpp)
endif()
target_link_libraries(emulator_touch_tests PRIVATE novixemu_static test_support GTest::gtest_main)
gtest_discover_tests(emulator_touch_tests DISCOVERY_TIMEOUT 30)
