/*
 * Decides on each call whether a run has reached its frame limit, by frames shown or by the dark
 * time summed between calls.
 */
#include "session/frame_limit_guard.h"

namespace novixemu {

const char* FrameLimitGuard::reached(const ChipFace& chip, uint64_t frames_shown,
                                     clock::time_point now) {
    if (!chip.programmed_frame_period())
        dark_ += now - last_check_;
    // Advances while lit too, so lit time never counts as dark.
    last_check_ = now;
    if (limit_ == 0)
        return nullptr;
    if (frames_shown >= limit_)
        return "frame limit reached";
    if (dark_periods() >= limit_)
        return "frame limit reached in time: the display was off as long as that many frames take";
    return nullptr;
}

}  // namespace novixemu
