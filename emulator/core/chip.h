// The emulated chip as a whole, and the one interface the front ends use.
//
// Contract
// - One Chip lives for the whole process: the library allocates it once and never destroys it,
//   because an application thread may still be polling the bus after a run has ended.
// - reset() is power-on: chip memory cleared (ROM refilled with the built-in fonts), registers at
//   their reset values, the display list empty, the boot clock restarted (REG_CHIP_ID reads 0 for
//   the config's boot time, 20 ms by default). Call it only while the chip's threads are stopped.
// - With threads (start_threads), the coprocessor and the display run on their own; the front end
//   takes frames with wait_frame() / frame() / touch_given() / release_frame(). Without threads,
//   tests and the fuzzer drive the blocks themselves with run_coprocessor() and run_frame().
// - set_touch() may be called from any thread; the display samples it once per frame.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// The front ends include only this header: the types they see (a frame, a calibration target,
// the panel's touch) come with it.
#include "core/calibration.h"
#include "core/coprocessor.h"
#include "core/display.h"
#include "core/logo.h"
#include "core/poll_wait.h"
#include "core/registers.h"
#include "core/statistics.h"
#include "core/touch_panel.h"
#include "core/trace.h"
#include "memory/chip_memory.h"
#include "render/renderer.h"

namespace novixemu {

// A headless run that faulted goes on for this many displayed frames, so that the program can
// inspect the chip and recover, before it ends with status 1.
inline constexpr uint64_t FAULT_GRACE_FRAMES = 60;

struct ChipConfig {
    bool touch = true;        // NOVIXEMU_FLAG_TOUCH: the panel reports touches
    bool bus_timing = false;  // NOVIXEMU_FLAG_BUS_TIMING: pace bytes like a 30 MHz serial link
    bool fast = false;        // frames as soon as a swap is pending (headless)
    bool idle_wait = true;    // NOVIXEMU_IDLE=wait: a polling read waits for a change (poll_wait.h)
    // How long after reset REG_CHIP_ID reads 0 (NOVIXEMU_BOOT_MS): a program's first identity
    // read comes after its own 30 ms of pauses, so the default lets it succeed at once.
    std::chrono::milliseconds boot{20};
};

class Chip {
  public:
    Chip();
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    void reset(const ChipConfig& config);
    void start_threads();
    void stop_threads();

    // While tracing, before the program reads a register that shows the chip's progress
    // (bus.cpp): waits until the coprocessor has done all it can and, in fast mode with the
    // display on, until no swap is pending (a calibration or the logo: until it has ended). The
    // answer the program reads then never depends on thread timing. Does nothing without the
    // chip's threads or once stop_settling() has been called (the end of a run, when no front
    // end takes frames any more).
    void settle();
    void stop_settling() { settling_.store(false, std::memory_order_release); }
    bool settling() const { return settling_.load(std::memory_order_acquire); }

    // Synchronous drive: the coprocessor until it blocks; one displayed frame, released at once.
    bool run_coprocessor() {
        bool progress = coprocessor.step();
        if (progress)
            changes.changed();
        return progress;
    }
    void run_frame();

    // Front end: true when a new frame is ready within `timeout`; it stays valid until
    // release_frame(), which lets the display draw the next one.
    bool wait_frame(std::chrono::milliseconds timeout) { return display.wait_frame(timeout); }
    const Frame& frame() const { return display.frame(); }
    uint64_t frame_number() const { return display.frame_number(); }
    // The touch of the next frame is set (set_touch): the display may begin it while the front
    // end still holds this one. release_frame() says the same.
    void touch_given() { display.touch_given(); }
    void release_frame() { display.release_frame(); }
    // Screen pixels; pressed false: nothing touches.
    void set_touch(int32_t x, int32_t y, bool pressed) { display.set_touch(x, y, pressed); }
    // The touch the held frame sampled, in screen pixels.
    ScreenTouch frame_touch() const { return display.sampled_touch(); }
    // Fast-forward: frames as soon as a swap is pending, or back to the wall clock.
    void set_fast(bool fast) {
        fast_.store(fast, std::memory_order_relaxed);
        display.set_fast(fast);
    }
    // The programmed frame period; nullopt while the display is off.
    std::optional<std::chrono::nanoseconds> programmed_frame_period() const {
        return novixemu::frame_period(registers);
    }

    // The calibration target on the frame the front end holds; nullopt: none.
    std::optional<CalibrationTarget> shown_calibration_target() const {
        return display.target_touch().shown();
    }
    // The logo animation's frame on the panel now (0-based), if the logo plays.
    std::optional<uint32_t> shown_logo_frame() const { return coprocessor.logo.status().frame(); }

    // Between the blocks: what the coprocessor asks of the display and the display of the
    // coprocessor goes through these, so neither reaches into the other's members.
    bool swap_pending() const { return display.swap_pending(); }
    bool list_untaken() { return display.list_untaken(); }
    bool defer_swap_request() { return display.defer_swap_request(); }
    bool swap_deferred() { return display.swap_deferred(); }
    void cancel_deferred_swap() { display.cancel_deferred_swap(); }
    void request_swap() { display.request_swap(); }
    uint64_t displayed_frames() const { return display.frame_number(); }
    TargetTouchLog& calibration_touches() { return display.target_touch(); }
    void wake_coprocessor() { coprocessor.wake(); }
    // The display took the swap of the logo's latest list, and then showed the frame it drew.
    void logo_list_taken() { coprocessor.logo.status().list_taken(); }
    void logo_list_displayed() { coprocessor.logo.status().list_displayed(); }

    bool faulted() const { return coprocessor.faulted(); }
    // For the run loops: whether the coprocessor is stopped by a fault now, since which displayed
    // frame, and how many faults the run has had (a program that recovered through
    // REG_COPRO_RESET has faults > 0 and is not faulted).
    struct FaultState {
        bool faulted = false;
        uint64_t since_frame = 0;  // the displayed frame count when the fault happened
        uint64_t faults = 0;
    };
    FaultState fault_state() const {
        return {coprocessor.faulted(), coprocessor.fault_frame(), stats.faults()};
    }
    StatisticsSnapshot statistics() const;

    // REG_CHIP_ID once booted.
    bool booted() const {
        return std::chrono::steady_clock::now().time_since_epoch().count() >= boot_at_ns();
    }
    // When the boot completes, in nanoseconds of the steady clock.
    int64_t boot_at_ns() const { return boot_at_ns_.load(std::memory_order_relaxed); }

    // Read by every thread, including a stale application thread while the next run resets.
    ChipConfig config() const {
        return {touch_.load(std::memory_order_relaxed), bus_timing_.load(std::memory_order_relaxed),
                fast_.load(std::memory_order_relaxed), idle_wait()};
    }
    bool bus_timing() const { return bus_timing_.load(std::memory_order_relaxed); }
    bool idle_wait() const { return idle_wait_.load(std::memory_order_relaxed); }
    bool fast() const { return fast_.load(std::memory_order_relaxed); }

    ChipMemory memory;
    RegisterFile registers;
    Statistics stats;
    Trace trace;
    Renderer renderer;
    // REG_FIFO_WRITE as the coprocessor sees it: published (release) when a bus transaction
    // that wrote the register ends, so a half-written offset is never acted on.
    std::atomic<uint32_t> fifo_write_published{0};
    // What a polling read waits on (poll_wait.h).
    ChipChanges changes;
    Display display;
    Coprocessor coprocessor;

  private:
    std::atomic<bool> touch_{true}, bus_timing_{false}, fast_{false}, idle_wait_{true};
    std::atomic<int64_t> boot_at_ns_{0};
    std::atomic<bool> settling_{false};
    std::chrono::steady_clock::time_point started_;
};

}  // namespace novixemu
