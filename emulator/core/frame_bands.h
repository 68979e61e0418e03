// A fast frame drawn by two threads: the display draws the upper rows while a thread of its own
// draws the lower ones, each with a renderer of its own (render/renderer.h, render_rows()).
//
// Contract
// - render() draws the whole list into the frame exactly as one renderer's render_frame() does,
//   and returns once every row is drawn. The display thread calls it, with its renderer; the
//   second renderer takes that renderer's bitmap handles before each frame, so both start from
//   the same chip state, and the display's renderer ends with the handles the list leaves.
// - Where the rows are split moves from frame to frame towards the point where both threads take
//   as long; the picture does not depend on it.
// - The band thread starts with the first frame and parks between frames on the system's address
//   wait: no CPU while no frame is asked for. The display spins at most BAND_SPIN for the lower
//   rows before it parks too. stop() ends the thread; the next render() starts it again.
// - Frame captures draw on the display thread alone (their observer sees every word once).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>

#include "memory/chip_memory.h"
#include "render/frame.h"
#include "render/renderer.h"

namespace novixemu {

class FrameBands {
  public:
    FrameBands() = default;
    ~FrameBands();
    FrameBands(const FrameBands&) = delete;
    FrameBands& operator=(const FrameBands&) = delete;

    void render(Renderer& renderer, std::span<const uint32_t> list, const ChipMemory& memory,
                Frame& frame);
    void stop();
    // The first row the band thread draws in the next frame.
    int split() const { return split_; }

  private:
    void thread_main();
    void wait_for_lower_rows(uint32_t job);
    void balance(std::chrono::nanoseconds upper);

    Renderer renderer_;
    // The job, written by the display before it posts it and read by the band thread after.
    std::span<const uint32_t> list_;
    const ChipMemory* memory_ = nullptr;
    Frame* frame_ = nullptr;
    int first_row_ = 0;
    int split_ = PANEL_HEIGHT / 2;
    std::chrono::nanoseconds lower_time_{0};  // written by the band thread before done_

    std::atomic<uint32_t> posted_{0};  // jobs posted; the band thread sleeps on it
    std::atomic<uint32_t> done_{0};    // the last job done; the display sleeps on it
    std::atomic<bool> band_parked_{false}, display_parked_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace novixemu
