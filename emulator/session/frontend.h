// Front ends: what shows the chip's frames and gives it touches. Each runs on the thread that
// called NOVIXEMU_run, through the shared run loop (run_loop.h), and talks to the chip only
// through core/chip.h.
//
// Contract
// - run_*() returns when the run ends (run_loop.h) with NOVIXEMU_run's result; the
//   library turns a run that a signal ended into 130 or 143.
// - window_available() says whether the window module loads and a display opens, asked once;
//   when not, `why` gets one line naming what is missing. It loads the module (and SDL2) only
//   when a display is configured at all.
// - run_window() opens the window; if that fails after all, it runs headless when `fall_back`
//   (NOVIXEMU_FRONTEND=auto), else says why and returns 2.
// - The caller stops the chip's threads afterwards.
#pragma once

#include <atomic>
#include <string>

#include "core/chip.h"
#include "library/settings.h"

namespace novixemu {

int run_headless(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted);

bool window_available(std::string* why = nullptr);
int run_window(Chip& chip, const RunSettings& run, bool fall_back,
               const std::atomic<bool>& interrupted);

}  // namespace novixemu
