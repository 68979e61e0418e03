// A person's touch (the mouse in a window) given to the chip as soon as it happens.
//
// Contract
// - touch() applies a press, drag or release at once: the next frame the display draws samples
//   it, so the mouse is at most one frame ahead of the touch registers.
// - A click quicker than a frame would fall between two samples and never be seen: its release
//   waits until frame_held() reports a frame that sampled the press, and is applied then.
// - Both run on the front end's thread; frame_held() while the run loop holds a frame.
#pragma once

#include "core/chip_face.h"

namespace novixemu {

class PersonTouch {
  public:
    explicit PersonTouch(ChipFace& chip) : chip_(chip) {}

    void touch(const ScreenTouch& touch);
    void frame_held(const ScreenTouch& sampled);

  private:
    ChipFace& chip_;
    ScreenTouch touch_;
    bool press_sampled_ = false;
    bool release_pending_ = false;
};

}  // namespace novixemu
