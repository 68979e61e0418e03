// The emulated chip as a whole: it owns the blocks, wires them to each other through their ports,
// and shows the session and the front ends its face (chip_face.h).
//
// Contract
// - One Chip lives for the whole process: the library allocates it once and never destroys it,
//   because an application thread may still be polling the bus after a run has ended.
// - reset() is power-on: chip memory cleared (ROM refilled with the built-in fonts), registers at
//   their reset values, the display list empty, the boot clock restarted (REG_CHIP_ID reads 0 for
//   the config's boot time, 20 ms by default). Call it only while the chip's threads are stopped.
//   What the config says holds until the next reset.
// - With threads (start_threads), the coprocessor and the display run on their own; the front end
//   takes frames through the face. Without threads, tests and the fuzzer drive the blocks
//   themselves with run_coprocessor() and run_frame() on their own thread.
// - A chip reset with `deterministic` (a traced run) settles before the program observes its
//   progress and never lets the display make the coprocessor's swap request for it (bus_port.h,
//   display_port.h): the answers the program reads then never depend on thread timing.
// - The bus is the application thread's way in (bus.h); only the library and tests use it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/bus.h"
#include "core/bus_port.h"
#include "core/capture_file.h"
#include "core/chip_face.h"
#include "core/chip_state.h"
#include "core/coprocessor.h"
#include "core/coprocessor_port.h"
#include "core/display.h"
#include "core/display_port.h"

namespace novixemu {

struct ChipConfig {
    bool touch = true;        // NOVIXEMU_FLAG_TOUCH: the panel reports touches
    bool bus_timing = false;  // NOVIXEMU_FLAG_BUS_TIMING: pace bytes like a 30 MHz serial link
    bool fast = false;        // frames as soon as a swap is pending (headless)
    bool idle_wait = true;    // NOVIXEMU_IDLE=wait: a polling read waits for a change (poll_wait.h)
    // How long after reset REG_CHIP_ID reads 0 (NOVIXEMU_BOOT_MS): a program's first identity
    // read comes after its own 30 ms of pauses, so the default lets it succeed at once.
    std::chrono::milliseconds boot{20};
    // A traced run: see the contract above.
    bool deterministic = false;
    // For tests: holds the coprocessor back (coprocessor.h); null in every run of the library.
    CoprocessorStepHook coprocessor_step_hook = nullptr;
};

class Chip final : public ChipFace, private BusPort, private DisplayPort, private CoprocessorPort {
  public:
    Chip();
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    void reset(const ChipConfig& config);
    void start_threads();
    void stop_threads();
    // The end of a run, before the application thread is let go: a read waiting for the chip to
    // settle gives up, a poll waiting for a change returns, and none waits again until reset.
    void end_waits();

    Bus& bus() { return bus_; }
    Trace& trace() { return state_.trace; }

    // Synchronous drive: the coprocessor until it blocks; one displayed frame, released at once.
    bool run_coprocessor();
    void run_frame() { display_.produce_frame(); }

    // What tests and the fuzzer look at, or set up, directly.
    ChipMemory& memory() { return state_.memory; }
    const ChipMemory& memory() const { return state_.memory; }
    RegisterFile& registers() { return state_.registers; }
    const RegisterFile& registers() const { return state_.registers; }
    const Coprocessor& coprocessor() const { return coprocessor_; }
    // A test's own start of the FIFO: both offsets at `offset`, as a program that has run a while
    // leaves them.
    void start_fifo_at(uint32_t offset);

    // The face (chip_face.h).
    bool wait_frame(std::chrono::milliseconds timeout) override {
        return display_.wait_frame(timeout);
    }
    const Frame& frame() const override { return display_.frame(); }
    uint64_t frame_number() const override { return display_.frame_number(); }
    ScreenTouch frame_touch() const override { return display_.sampled_touch(); }
    SwapPosition frame_position() const override { return display_.shown_position(); }
    std::optional<CalibrationTarget> shown_calibration_target() const override {
        return display_.target_touch().shown();
    }
    std::optional<uint32_t> shown_logo_frame() const override {
        return coprocessor_.logo.status().frame();
    }
    void touch_given() override { display_.touch_given(); }
    void release_frame() override { display_.release_frame(); }
    void end_frames() override {
        display_.end_frames();
        coprocessor_.wake();
    }
    void set_touch(int32_t x, int32_t y, bool pressed) override {
        display_.set_touch(x, y, pressed);
    }
    void set_fast(bool fast) override { display_.set_fast(fast); }
    std::optional<std::chrono::nanoseconds> programmed_frame_period() const override {
        return frame_period(state_.registers);
    }
    bool swap_pending() const override { return display_.next_list_waiting(); }
    FaultState fault_state() const override {
        return {coprocessor_.faulted(), coprocessor_.fault_frame(), state_.stats.faults()};
    }
    StatisticsSnapshot statistics() const override;
    bool frame_recorded() const override { return display_.frame_record() != nullptr; }
    std::vector<uint8_t> frame_capture(const char* release) const override;
    std::vector<uint8_t> fault_capture(const char* release) const override;
    void record_next_frame() override { display_.record_next_frame(); }
    bool faulted() const { return coprocessor_.faulted(); }

    // Frame records for the library, the tests and the inspector's: on, every frame is recorded
    // and the coprocessor notes which command built each list word (frame_record.h).
    void set_frame_recording(bool on) {
        state_.list_origins.set_recording(on);
        display_.set_recording(on);
    }
    const FrameRecord* frame_record() const { return display_.frame_record(); }
    std::optional<FaultRecord> last_fault() const { return coprocessor_.last_fault(); }

  private:
    // The bus's port.
    void coprocessor_reset_written() override { coprocessor_.request_reset(); }
    void fifo_write_written(uint32_t offset) override { coprocessor_.publish_write_offset(offset); }
    bool coprocessor_busy() const override { return coprocessor_.busy(); }
    void list_swap_written() override;
    void panel_timing_written() override {
        display_.timing_changed();
        coprocessor_.wake();
    }
    bool settle_before_progress_read() override;
    uint32_t frame_result(uint32_t cell, uint32_t& frames) override {
        const Display::FrameResult r = display_.frame_result(cell);
        frames = r.frames;
        return r.value;
    }
    bool fast() const override { return display_.fast(); }
    void program_acted() override { display_.program_acted(); }

    // The coprocessor's port onto the display.
    bool swap_incomplete() const override { return display_.swap_incomplete(); }
    // A traced chip settles the program's reads instead of holding frames for it.
    void request_swap() override { display_.request_swap(!deterministic_); }
    void request_routine_swap() override { display_.request_swap(false); }
    bool list_untaken() override { return display_.list_untaken(); }
    bool defer_swap_request() override { return !deterministic_ && display_.defer_swap_request(); }
    bool hold_after_swap() const override {
        return deterministic_ && frames_to_wait_for() && display_.swap_incomplete();
    }
    bool swap_deferred() override { return display_.swap_deferred(); }
    void cancel_deferred_swap() override { display_.cancel_deferred_swap(); }
    uint64_t displayed_frames() const override { return display_.frame_number(); }
    std::optional<FrameRecord> record_shown_frame() override {
        return display_.record_shown_frame();
    }
    void attach_target(std::optional<CalibrationTarget> target) override {
        display_.target_touch().attach(target);
    }
    TargetPress target_press() const override { return display_.target_touch().press(); }

    // The display's port onto the coprocessor.
    void list_copied() override {
        coprocessor_.wake();
        coprocessor_.logo.status().list_taken();
    }
    void list_shown() override { coprocessor_.logo.status().list_displayed(); }
    void swap_completed() override { coprocessor_.wake(); }

    // Waits until the coprocessor has done all it can and, in fast speed with the display on,
    // until no swap is outstanding (a calibration or the logo: until it has ended); once the run
    // has ended the frames (end_frames), for the coprocessor only. Does nothing but in a
    // deterministic chip with its threads running, and once end_waits() is called.
    void settle();
    bool settling() const { return settling_.load(std::memory_order_acquire); }
    // Fast speed with the display on and still drawing: a swap requested will complete by
    // itself, so a settling chip may wait for it.
    bool frames_to_wait_for() const {
        return display_.fast() && frame_period(state_.registers) && !display_.frames_ended();
    }

    ChipState state_;
    Bus bus_;
    Display display_;
    Coprocessor coprocessor_;
    bool deterministic_ = false;
    std::atomic<bool> settling_{false};
    std::chrono::steady_clock::time_point started_;
};

}  // namespace novixemu
