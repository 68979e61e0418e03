// One run of a program, NOVIXEMU_run's body: the record checked and resolved, the chip reset and
// its threads started, the program's application thread started, the front end run to the end,
// and the run ended safely (application_thread.h says how).
//
// Contract
// - Takes NOVIXEMU_run's arguments and returns its result; a version or record it refuses is one
//   line on stderr and exit status 2. A call while a run is going on returns 2 at once, with one
//   line, before anything else; so does a call while the previous run's program is still busy
//   away from the bus (application_thread.h).
// - A signal (interrupt_signals.h) ends the run with its status; a front end that does not come
//   back to end it is the signal deadline's (signal_deadline.h).
// - `adjust_chip` (may be null; always null from NOVIXEMU_run) changes the chip's configuration
//   after the record has set it: what a test sets that no record can, such as a coprocessor held
//   back (ChipConfig::coprocessor_step_hook).
#pragma once

#include <novixemu.h>

#include "core/chip.h"

namespace novixemu {

int run_program(uint32_t version, const EmulatorParams* record,
                void (*adjust_chip)(ChipConfig& config));

}  // namespace novixemu
