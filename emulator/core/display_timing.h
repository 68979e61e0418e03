// The display: frame timing from the panel registers, swaps, and the per-frame work.
//
// Contract
// - Frame period = REG_PCLK_DIV x REG_LINE_TOTAL x REG_FRAME_TOTAL / 48 MHz; a divider or total
//   of 0 turns the display off: no frames, and a requested swap stays pending.
// - A swap is pending while REG_LIST_SWAP reads 2. At the next frame the display copies
//   MEM_DISPLAY_LIST as the active list (the memory keeps its contents), REG_LIST_SWAP reads 0
//   again and the coprocessor is woken.
// - Every frame: take a pending swap (MEM_DISPLAY_LIST copied up to its dl_list_end), render the
//   active list, black out what lies outside REG_LINE_VISIBLE x REG_FRAME_VISIBLE, sample the
//   touch into the touch registers (and against the calibration target shown, target_touch.h),
//   count the frame, hand the picture to the front end.
// - Realtime speed paces frames by the wall clock; fast speed shows a frame as soon as a swap is
//   pending, else after the programmed period. A swap request or a change of the timing
//   registers wakes the display at once.
// - Threads: the display renders frame n + 1 into its second buffer while the front end holds
//   frame n (between wait_frame() and release_frame()), and hands n + 1 over once n is released.
//   The front end sets the touch of frame n + 1 while it holds frame n and says so with
//   touch_given() (release_frame() says it too); only then does frame n + 1 take its swap, sample
//   the touch and count, so touch scripts and the autopilot act in the frames they name at any
//   speed. The front end reads frame_number() for the frame it holds before touch_given().
//   Each waiter has its own condition variable: a swap request or a release wakes only the
//   display, and the front end is woken only by a finished frame.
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
    // The front end has set the touch of the next frame (set_touch), after looking at this one.
    void touch_given();
    void release_frame();
    const Frame& frame() const { return frames_[shown_]; }
    uint64_t frame_number() const { return frame_number_.load(std::memory_order_acquire); }
    // The swaps completed when the front end released its last frame: what the run showed.
    uint64_t swaps_when_released() const { return released_.load(std::memory_order_acquire); }

    void set_touch(int32_t x, int32_t y, bool pressed);
    // The touch the frame held by the front end sampled (valid from wait_frame until
    // touch_given or release_frame).
    ScreenTouch sampled_touch() const;

    // The calibration target of the list on screen and the press recorded on it.
    TargetTouchLog& target_touch() { return target_touch_; }
    const TargetTouchLog& target_touch() const { return target_touch_; }

  private:
    void thread_main();
    // The snapshot of a pending swap's list; true if one was taken (it completes with the frame).
    bool take_swap();
    // Renders the active list into the buffer the front end does not hold.
    void render_back();
    // Once the touch is given: the swap shown (target, statistics, trace), the touch sampled
    // against the new picture, the frame counted, the swap completed.
    void finish_frame(bool swapped);
    void sample_touch(const Frame& rendered);
    void trace_touch(const TouchRegisters& sampled);

    Chip& chip_;
    std::array<uint32_t, DISPLAY_LIST_WORDS> active_{};
    uint32_t active_words_ = 1;  // words of active_ up to and with its dl_list_end
    // Two picture buffers: the front end holds frames_[shown_] while the other is rendered.
    std::array<Frame, 2> frames_;
    int shown_ = 0;
    uint64_t rendered_swaps_ = 0, shown_swaps_ = 0;  // swaps completed as of those two frames
    std::atomic<uint64_t> frame_number_{0};
    std::atomic<uint64_t> swaps_completed_{0};
    std::atomic<uint64_t> released_{0};
    // Screen touch: bit 32 pressed, bits 16..31 x, 0..15 y (signed 16-bit pixels).
    std::atomic<uint64_t> touch_{0};
    // touch_ as the last finished frame sampled it: written before that frame is handed over,
    // read by the front end while it holds the frame, before it gives the next touch.
    uint64_t sampled_touch_ = 0;
    TargetTouchLog target_touch_;
    uint64_t traced_touch_ = 0;  // the touch last traced: bit 32 pressed, REG_TOUCH_POSITION
    UnknownListWords unknown_words_;

    std::mutex mutex_;
    std::condition_variable display_wake_;  // a swap (fast), timing, touch given, release, stop
    std::condition_variable frame_shown_;   // a frame for the front end, or stop
    bool frame_ready_ = false;              // the front end holds frames_[shown_]
    std::chrono::steady_clock::time_point released_at_{};  // the front end let go of a frame
    bool touch_given_ = true;                              // the touch of the next frame is set
    bool given_this_hold_ = false;  // ... by touch_given() while the frame is held
    std::atomic<bool> fast_{false};
    uint64_t timing_changes_ = 0;
    uint64_t swaps_requested_ = 0, swaps_taken_ = 0;  // the requests, and those a frame took
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace novixemu
