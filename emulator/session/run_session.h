// One run of a program as the session runs it: the chosen front end opened, the run's policy
// decided once (run_policy.h), and the run loop run until the run ends.
//
// Contract
// - Runs on the thread that called NOVIXEMU_run; the chip's threads run already, and the caller
//   stops them afterwards.
// - When `front_end` cannot open after all: with `fall_back` (NOVIXEMU_FRONTEND=auto) the run goes
//   on headless; otherwise one line says why and the result is 2.
// - Returns NOVIXEMU_run's result (run_loop.h); the library turns a run that a signal ended into
//   128 + the signal's number. `ending` is how the library asks the run to end and takes over its
//   outputs when the front end is stuck (run_ending.h).
#pragma once

#include "core/chip_face.h"
#include "session/front_end_table.h"
#include "session/run_ending.h"
#include "session/run_settings.h"

namespace novixemu {

int run_session(ChipFace& chip, const RunSettings& run, const FrontEndRow& front_end,
                bool fall_back, RunEnding& ending);

}  // namespace novixemu
