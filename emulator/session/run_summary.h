// What a run says on stderr when it ends: what failed, if anything, the summary line, the PNG
// files written and, on request, the statistics, all from one snapshot of the counters.
#pragma once

#include <cstdint>
#include <string>

#include "core/chip.h"
#include "library/settings.h"

namespace novixemu {

struct RunOutcome {
    const char* front_end = "headless";  // "headless" or "window"
    const char* reason = "";             // why it ended, such as "frame limit reached"
    std::string failure;                 // the touch input's failure line, or empty
    uint64_t png_files = 0;
};

// A window run prints its summary only with NOVIXEMU_STATS=1; a headless run always does.
// One line: "release 9.0.0, frames 600, swaps 598, 59.98 frames/s, ...".
std::string format_statistics(const StatisticsSnapshot& s);

void print_run_summary(const RunSettings& run, const RunOutcome& outcome,
                       const StatisticsSnapshot& s);

}  // namespace novixemu
