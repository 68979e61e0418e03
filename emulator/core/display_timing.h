// The display: frame timing from the panel registers, swaps, and the per-frame work.
//
// Contract
// - Frame period = REG_PCLK_DIV x REG_LINE_TOTAL x REG_FRAME_TOTAL / 48 MHz; a divider or total
//   of 0 turns the display off: no frames, and a requested swap stays pending.
// - A swap is pending while REG_LIST_SWAP reads 2. At the next frame the display copies
//   MEM_DISPLAY_LIST as the active list (the memory keeps its contents), REG_LIST_SWAP reads 0
//   again and the coprocessor is woken.
// - Every frame: take a pending swap (copying MEM_DISPLAY_LIST up to its dl_list_end), sample the
//   touch into the touch registers (and against the calibration target shown, target_touch.h),
//   wake the coprocessor, render the active list, black out what lies outside REG_LINE_VISIBLE x
//   REG_FRAME_VISIBLE, count the frame, hand the picture to the front end. The touch is sampled
//   before the coprocessor and the program can go on with the next list, so the list the
//   program builds right after a swap already sees it (one frame sooner than sampling after the
//   render). REG_TOUCHED_TAG reads the tag buffer of the frame on screen, the one touched.
// - Realtime speed paces frames by the wall clock; fast speed shows a frame as soon as a swap is
//   pending, else after the programmed period. A swap request or a change of the timing
//   registers wakes the display at once.
// - Threads: the display renders frame n + 1 into its second buffer while the front end holds
//   frame n (between wait_frame() and release_frame()); it hands n + 1 over once n is released.
//   The front end gives the touch of frame n + 1 while it holds frame n: the display samples it
//   only after touch_given() (or release_frame()), so touch scripts and the autopilot act in the
//   frames they name at any speed. Each waiter has its own condition variable: the front end is
//   woken only by a finished frame, the display by what it waits for.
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

    // CC_LIST_SWAP, or a bus write of 2 to REG_LIST_SWAP once its transaction has ended.
    void request_swap();
    // A bus transaction that wrote REG_PCLK_DIV, REG_LINE_TOTAL or REG_FRAME_TOTAL has ended: the
    // next frame is planned afresh from the last one with the new period, so a long period once
    // programmed never keeps the display asleep.
    void timing_changed();
    bool swap_pending() const;

    // One frame, on the calling thread (the display thread, or a test).
    void produce_frame();

    bool wait_frame(std::chrono::milliseconds timeout);
    // The front end has set the touch of the next frame (set_touch), after looking at this one.
    void touch_given();
    void release_frame();
    const Frame& frame() const { return frames_[shown_]; }
    uint64_t frame_number() const { return frame_number_.load(std::memory_order_acquire); }

    void set_touch(int32_t x, int32_t y, bool pressed);

    // The calibration target of the list on screen and the press recorded on it.
    TargetTouchLog& target_touch() { return target_touch_; }
    const TargetTouchLog& target_touch() const { return target_touch_; }

  private:
    void thread_main(bool fast);
    // The start of a frame: swap, touch sample, the coprocessor woken.
    void begin_frame();
    void take_swap();
    void sample_touch();
    // Renders the active list into the buffer the front end does not hold.
    void render_back();
    // The rendered buffer becomes the frame on screen and is counted.
    void show_back();

    Chip& chip_;
    std::array<uint32_t, DISPLAY_LIST_WORDS> active_{};
    uint32_t active_words_ = 1;  // words of active_ up to and with its dl_list_end
    // Two picture buffers: the front end holds frames_[shown_] while the other is rendered.
    std::array<Frame, 2> frames_;
    int shown_ = 0;
    std::atomic<uint64_t> frame_number_{0};
    // Screen touch: bit 32 pressed, bits 16..31 x, 0..15 y (signed 16-bit pixels).
    std::atomic<uint64_t> touch_{0};
    TargetTouchLog target_touch_;
    UnknownListWords unknown_words_;

    std::mutex mutex_;
    std::condition_variable
        display_wake_;  // the display: a swap, new timing, touch given, release, stop
    std::condition_variable frame_shown_;  // the front end: a frame is ready, or stop
    bool frame_ready_ = false;             // the front end holds frames_[shown_]
    bool touch_given_ = true;              // the touch of the next frame is set
    std::atomic<bool> fast_{false};
    uint64_t timing_changes_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace novixemu
