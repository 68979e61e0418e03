// What a run says on stderr when it ends: what failed, if anything, the summary line, the PNG
// files written and, on request, the statistics, all from one snapshot of the counters.
#pragma once

#include <cstdint>
#include <string>

#include "core/chip_face.h"
#include "session/run_policy.h"
#include "session/run_settings.h"

namespace novixemu {

struct RunOutcome {
    const char* reason = "";  // why it ended, such as "frame limit reached"
    std::string failure;      // the touch input's failure line, or empty
    uint64_t png_files = 0;
    uint64_t frame_captures = 0;  // .vcap files written
    std::string capture_folder;   // where they went
    std::string fault_capture;    // the capture of the frame after a fault, if one was written
};

// One line: "release 9.0.0, frames 600, swaps 598, 59.98 frames/s, ...".
std::string format_statistics(const StatisticsSnapshot& s, const char* release);

// The summary line names the front end (the policy's); a run whose policy does not always say how
// it ended (a person's screen) prints it only with NOVIXEMU_STATS=1.
void print_run_summary(const RunSettings& run, const RunPolicy& policy, const RunOutcome& outcome,
                       const StatisticsSnapshot& s);

}  // namespace novixemu
