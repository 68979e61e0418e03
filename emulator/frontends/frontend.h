// Front ends: what shows the chip's frames and gives it touches. Each runs on the thread that
// called NOVIXEMU_run and talks to the chip only through core/chip.h.
//
// Contract
// - run_*() returns when the run ends: frame limit, end of the touch input, the window closed, or
//   `interrupted` (SIGINT/SIGTERM) set. The result is NOVIXEMU_run's: 3 if a captured frame could
//   not be written, else 1 if the coprocessor faulted during a headless run or the touch input
//   failed (a tap-target without a target), else 0; the library turns a run that a signal ended
//   into 130 or 143.
// - The caller stops the chip's threads afterwards.
#pragma once

#include <atomic>

#include "core/chip.h"
#include "library/settings.h"

namespace novixemu {

int run_headless(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted);

// Whether this build has a window front end and a display it can open.
bool window_available();
int run_window(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted);

}  // namespace novixemu
