// The start-up pauses need only millisecond resolution; the standard library's sleep serves on
// every host the emulator runs on.
#include "host/platform_sleep.h"

#include <chrono>
#include <thread>

namespace {

void real_sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction installed_sleep = real_sleep;

}  // namespace

void sleep_ms(uint32_t milliseconds) {
    installed_sleep(milliseconds);
}

void set_sleep_function(SleepFunction sleep) {
    installed_sleep = sleep ? sleep : real_sleep;
}
