// Repeated frames: a screen loop shows a new list every frame, so a frame without one between
// two that have one repeated the picture because the program's list came too late for it.
//
// Contract
// - frame_shown() is told, for every displayed frame in order, whether it took a swap; it
//   returns how many frames are now known to have repeated: the frames of a gap of at most
//   MAX_REPEAT_GAP frames without a swap, counted when the next swap ends the gap. A longer
//   gap is a screen that waits (for a touch, for the program's own pause), not a late list, and
//   frames before the first swap count never.
// - The display's thread only.
#pragma once

#include <cstdint>

namespace novixemu {

// 50 ms at 60 frames/s: a program that misses more in a row has stopped its loop.
inline constexpr uint32_t MAX_REPEAT_GAP = 3;

class RepeatedFrames {
  public:
    void reset() { *this = RepeatedFrames(); }
    uint64_t frame_shown(bool swapped);

  private:
    bool swapped_once_ = false;
    uint32_t gap_ = 0;  // frames without a swap since the last one that had one
};

}  // namespace novixemu
