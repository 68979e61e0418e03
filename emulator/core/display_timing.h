// The display: frame timing from the panel registers, swaps, and the per-frame work.
//
// Contract
// - Frame period = REG_PCLK_DIV x REG_LINE_TOTAL x REG_FRAME_TOTAL / 48 MHz; a divider or total
//   of 0 turns the display off: no frames, and a requested swap stays pending.
// - A swap is pending while REG_LIST_SWAP reads 2. At the next frame the display copies
//   MEM_DISPLAY_LIST as the active list (the memory keeps its contents), REG_LIST_SWAP reads 0
//   again and the coprocessor is woken.
// - Every frame: take a pending swap, render the active list, black out what lies outside
//   REG_LINE_VISIBLE x REG_FRAME_VISIBLE, sample the touch into the touch registers (and against
//   the calibration target shown, target_touch.h), count the frame, hand the picture to the
//   front end.
// - Realtime speed paces frames by the wall clock; fast speed shows a frame as soon as a swap is
//   pending, else after the programmed period. A swap request or a change of the timing
//   registers wakes the display at once.
// - Threads: the display thread renders; the front end holds a finished frame between
//   wait_frame() and release_frame(), and the display does not draw the next one meanwhile.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "core/registers.h"
#include "core/target_touch.h"
#include "core/touch_panel.h"
#include "core/unknown_list_words.h"
#include "render/renderer.h"

namespace novixemu {

class Chip;

inline constexpr uint64_t SYSTEM_CLOCK_HZ = 48'000'000;

// nullopt: the display is off.
std::optional<std::chrono::nanoseconds> frame_period(const RegisterFile& registers);

class Display {
  public:
    explicit Display(Chip& chip);
    ~Display();

    void reset();
    void start(bool fast);
    void stop();
    // Fast-forward: switches between the two speeds while the display runs.
    void set_fast(bool fast);

    // CC_LIST_SWAP, or a bus write of 2 to REG_LIST_SWAP once its transaction has ended.
    void request_swap();
    // A bus transaction that wrote REG_PCLK_DIV, REG_LINE_TOTAL or REG_FRAME_TOTAL has ended: the
    // next frame is planned afresh from the last one with the new period, so a long period once
    // programmed never keeps the display asleep.
    void timing_changed();
    bool swap_pending() const;
    // A swap requested and not yet completed (pending, or taken by a frame still being made).
    bool swap_outstanding();
    // Swap requests completed since reset (requests that came before one frame count together);
    // they count after the coprocessor was woken for them. Unlike frames, a count that only the
    // program's requests drive.
    uint64_t swaps_completed() const { return swaps_completed_.load(std::memory_order_acquire); }

    // One frame, on the calling thread (the display thread, or a test).
    void produce_frame();

    bool wait_frame(std::chrono::milliseconds timeout);
    void release_frame();
    const Frame& frame() const { return frame_; }
    uint64_t frame_number() const { return frame_number_.load(std::memory_order_acquire); }
    // The swaps completed when the front end released its last frame: what the run showed.
    uint64_t swaps_when_released() const { return released_.load(std::memory_order_acquire); }

    void set_touch(int32_t x, int32_t y, bool pressed);
    // The touch the frame held by the front end sampled (valid between wait_frame and
    // release_frame).
    ScreenTouch sampled_touch() const;

    // The calibration target of the list on screen and the press recorded on it.
    TargetTouchLog& target_touch() { return target_touch_; }
    const TargetTouchLog& target_touch() const { return target_touch_; }

  private:
    void thread_main();
    // The snapshot of a pending swap; true if one was taken (it completes with the frame).
    bool take_swap();
    void sample_touch();
    void trace_touch(const TouchRegisters& sampled);

    Chip& chip_;
    std::array<uint32_t, DISPLAY_LIST_WORDS> active_{};
    Frame frame_;
    std::atomic<uint64_t> frame_number_{0};
    std::atomic<uint64_t> swaps_completed_{0};
    std::atomic<uint64_t> released_{0};
    // Screen touch: bit 32 pressed, bits 16..31 x, 0..15 y (signed 16-bit pixels).
    std::atomic<uint64_t> touch_{0};
    uint64_t sampled_touch_ = 0;  // touch_ as the last frame sampled it; display thread's own
    std::atomic<bool> fast_{false};
    TargetTouchLog target_touch_;
    uint64_t traced_touch_ = 0;  // the touch last traced: bit 32 pressed, REG_TOUCH_POSITION
    UnknownListWords unknown_words_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool frame_ready_ = false;  // the front end holds frame_
    uint64_t timing_changes_ = 0;
    uint64_t swaps_requested_ = 0, swaps_taken_ = 0;  // the requests, and those a frame took
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace novixemu
