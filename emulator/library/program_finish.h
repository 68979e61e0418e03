// The end of a traced run: the program is let go on against the chip as the run left it until it
// is quiet, so that its trace is complete.
//
// Contract
// - Called on the run's thread after the run loop has returned (the frames ended, Chip::
//   end_frames) and before the application thread is let go of; only while tracing.
// - Quiet: the entry callback has returned; or the program only repeats reads of its current
//   poll (two or more, and no other line for PROGRAM_QUIET_POLLING); or it has made no line at
//   all for PROGRAM_QUIET_SILENT (it sleeps, computes, or polls slowly). Every answer it can
//   get then stays the same: the display draws no further frame, and the coprocessor does only
//   what the program hands it.
// - Returns at the latest after PROGRAM_FINISH_LIMIT, with program_busy set: an endless program
//   that never waits for the chip; the trace is then cut where every run gets (trace.h). An
//   interruption (a signal) returns at once, with nothing cut.
#pragma once

#include <atomic>
#include <chrono>

#include "core/chip.h"

namespace novixemu {

inline constexpr std::chrono::milliseconds PROGRAM_QUIET_POLLING{20};
inline constexpr std::chrono::milliseconds PROGRAM_QUIET_SILENT{250};
inline constexpr std::chrono::milliseconds PROGRAM_FINISH_LIMIT{500};

TraceEnding let_program_finish(Chip& chip, const std::atomic<bool>& entry_returned,
                               const std::atomic<bool>& interrupted);

}  // namespace novixemu
