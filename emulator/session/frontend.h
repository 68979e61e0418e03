// Front ends: what shows the chip's frames and gives it touches. Each runs on the thread that
// called NOVIXEMU_run, through the shared run loop (run_loop.h), and talks to the chip only
// through core/chip.h.
//
// Contract
// - run_*() returns when the run ends (run_loop.h) with NOVIXEMU_run's result; the
//   library turns a run that a signal ended into 128 + the signal's number. `ending` is how the
//   library asks the run to end and takes over its outputs (run_ending.h).
// - window_available() says whether the window module loads and a display opens, asked once;
//   when not, `why` gets one line naming what is missing. It loads the module (and SDL2) only
//   when a display is configured at all.
// - run_window() opens the window; if that fails after all, it runs headless when `fall_back`
//   (NOVIXEMU_FRONTEND=auto), else says why and returns 2.
// - The caller stops the chip's threads afterwards.
#pragma once

#include <string>

#include "core/chip.h"
#include "library/settings.h"
#include "session/run_ending.h"

namespace novixemu {

int run_headless(Chip& chip, const RunSettings& run, RunEnding& ending);

bool window_available(std::string* why = nullptr);
int run_window(Chip& chip, const RunSettings& run, bool fall_back, RunEnding& ending);

}  // namespace novixemu
