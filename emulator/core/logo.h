// CC_PLAY_LOGO: the chip's own start-up animation, the Veltra emblem and its name.
//
// Contract
// - LOGO_FRAMES frames, 2.5 s at the demo's 60 frames a second. Frame n is one complete display
//   list, a pure function of n: logo_frame_words(n) always gives the same words. Everything is
//   drawn with lines, points and edge strips: no font, no bitmap, no tag.
// - The coprocessor writes each list at offset 0 of MEM_DISPLAY_LIST, sets REG_LIST_FILL to its
//   length and shows it for one frame. When the command ends, MEM_DISPLAY_LIST holds the last list
//   (ending in dl_list_end) and REG_LIST_FILL its length in bytes; the FIFO offsets are the core's
//   to reset.
// - The last list leaves the graphics state as the next words expect a fresh list to: full clip,
//   alpha 255, tag 0, identity bitmap transform. A program may append it to its own lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/chip_face.h"
#include "core/frame_port.h"

namespace novixemu {

std::vector<uint32_t> logo_frame_words(uint32_t frame);

// Which logo frame the coprocessor is showing, for the front ends; safe from any thread.
// A logo frame counts as shown from the frame that displays its list: show() names it with the
// list, list_taken() (the display, when it takes that list's swap) holds it while the frame is
// rendered, and list_displayed() (when that frame goes to the front end) makes it the shown one.
class LogoStatus {
  public:
    std::optional<uint32_t> frame() const;
    void show(uint32_t frame) { requested_.store(frame, std::memory_order_release); }
    void list_taken() {
        taken_.store(requested_.load(std::memory_order_acquire), std::memory_order_release);
    }
    void list_displayed() {
        frame_.store(taken_.load(std::memory_order_acquire), std::memory_order_release);
    }
    void clear() {
        requested_.store(NONE, std::memory_order_release);
        taken_.store(NONE, std::memory_order_release);
        frame_.store(NONE, std::memory_order_release);
    }

  private:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    std::atomic<uint32_t> frame_{NONE};
    std::atomic<uint32_t> requested_{NONE};  // the frame of the list waiting for its swap
    std::atomic<uint32_t> taken_{NONE};      // the frame of the list being rendered
};

// CC_PLAY_LOGO on the coprocessor, stepped until Finished (the last list has been taken by the
// display). The next step() after Finished plays it again.
class LogoRoutine {
  public:
    RoutineStep step(FramePort& port);
    void reset();
    const LogoStatus& status() const { return status_; }
    LogoStatus& status() { return status_; }

  private:
    uint32_t next_frame_ = 0;
    LogoStatus status_;
};

}  // namespace novixemu
