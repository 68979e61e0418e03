/*
 * Samples two counters of the chip's trace about every 2 ms until the traced program is quiet. The
 * entry callback's return or an interruption ends the wait first, quiet next, and the time limit
 * last. Only the time limit marks the program as busy.
 */
#include "library/program_finish.h"

#include <thread>

namespace novixemu {
namespace {

using clock = std::chrono::steady_clock;

// How often the program's activity is looked at.
constexpr std::chrono::milliseconds LOOK_PERIOD{2};

}  // namespace

TraceEnding let_program_finish(Chip& chip, const std::atomic<bool>& entry_returned,
                               const std::atomic<bool>& interrupted) {
    TraceEnding ending;
    ending.last_frame = chip.frame_number();
    const clock::time_point limit = clock::now() + PROGRAM_FINISH_LIMIT;
    uint64_t activity = chip.trace().activity(), repeats = chip.trace().repeats();
    clock::time_point since = clock::now();
    for (;;) {
        if (entry_returned.load(std::memory_order_acquire) ||
            interrupted.load(std::memory_order_relaxed))
            return ending;
        const clock::time_point now = clock::now();
        // A new activity count also moves the repeat baseline, so only repeats since then count:
        // with repeats at 40 then and 42 now, 20 ms of quiet are enough.
        if (chip.trace().activity() != activity) {
            activity = chip.trace().activity();
            repeats = chip.trace().repeats();
            since = now;
        } else if (const uint64_t repeated = chip.trace().repeats() - repeats;
                   (repeated >= 2 && now - since >= PROGRAM_QUIET_POLLING) ||
                   now - since >= PROGRAM_QUIET_SILENT) {
            return ending;
        }
        if (now >= limit) {
            ending.program_busy = true;
            return ending;
        }
        std::this_thread::sleep_for(LOOK_PERIOD);
    }
}

}  // namespace novixemu
