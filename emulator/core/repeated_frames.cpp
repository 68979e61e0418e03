/*
 * Counts the frames between swaps and reports a short gap when it ends.
 */
#include "core/repeated_frames.h"

namespace novixemu {

uint64_t RepeatedFrames::frame_shown(bool swapped) {
    if (!swapped) {
        // Holds at 4, so a long pause cannot wrap back into range.
        if (swapped_once_ && gap_ <= MAX_REPEAT_GAP)
            ++gap_;
        return 0;
    }
    const uint64_t repeated = swapped_once_ && gap_ <= MAX_REPEAT_GAP ? gap_ : 0;
    swapped_once_ = true;
    gap_ = 0;
    return repeated;
}

}  // namespace novixemu
