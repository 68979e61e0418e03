// A portable millisecond sleep for the start-up pauses. Tests replace it so they do not wait.
#pragma once

#include <cstdint>

using SleepFunction = void (*)(uint32_t milliseconds);

// Sleeps through the function installed last (the real sleep by default).
void sleep_ms(uint32_t milliseconds);

// Installs `sleep`, or the real sleep again when given nullptr.
void set_sleep_function(SleepFunction sleep);
