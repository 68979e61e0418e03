// One run of a program, NOVIXEMU_run's body: the record checked and resolved, the chip reset and
// its threads started, the program's application thread started, the front end run to the end,
// and the run ended safely (application_thread.h says how).
//
// Contract
// - Returns NOVIXEMU_run's result; a record it refuses is one line on stderr and exit status 2.
// - `adjust_chip` (may be null; always null from NOVIXEMU_run) changes the chip's configuration
//   after the record has set it: what a test sets that no record can, such as a coprocessor held
//   back (ChipConfig::coprocessor_step_hook).
#pragma once

#include <novixemu.h>

#include "core/chip.h"

namespace novixemu {

int run_program(const EmulatorParams& params, void (*adjust_chip)(ChipConfig& config));

}  // namespace novixemu
