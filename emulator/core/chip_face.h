// The running chip as the session and the front ends see it: the frames it shows, the touch it is
// given, its counters and the few controls a run has over it. Plain data and one interface; the
// chip (chip.h) implements it, and a test of the session can put a fake in its place. Nothing here
// names a block of the chip.
//
// Contract
// - All calls come from the thread that called NOVIXEMU_run (the front end's), except set_touch(),
//   which any thread may call.
// - A frame: wait_frame() is true once the display has handed over a new frame; it stays valid,
//   with its number, the touch it sampled and what it shows, until release_frame(), which lets the
//   display hand over the next one. While it holds the frame the front end sets the touch of the
//   next frame (set_touch) and says so with touch_given(); the display may then draw the next frame
//   while this one is used (release_frame() says it too). A run that holds a frame holds the
//   display: a paused window keeps its frame and the frame counter stands.
// - Touches are screen pixels (x 0..479 to the right, y 0..271 downward); pressed false: nothing
//   touches, and x and y mean nothing.
// - set_fast(): fast-forward, frames as soon as the program swaps; false: back to the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/frame.h"

namespace novixemu {

// CC_PLAY_LOGO's animation: this many frames, 2.5 s at 60 frames a second.
inline constexpr uint32_t LOGO_FRAMES = 150;

struct ScreenTouch {
    int32_t x = 0;  // pixels
    int32_t y = 0;
    bool pressed = false;
};

struct ScreenPoint {
    int32_t x = 0;  // pixels
    int32_t y = 0;
};

// A calibration target (CC_TOUCH_CALIBRATE) as it is on screen.
struct CalibrationTarget {
    uint32_t sequence = 0;  // 1 for the first target of a run, then counting up
    uint32_t index = 0;     // 0..2 within its calibration
    ScreenPoint point;
};

// Where a displayed frame stands in the program's own progress: the swaps it has asked for whose
// list is on screen, and the frames since the frame that took them. Frame numbers follow the
// wall clock wherever the program pauses by it; this position does not, so touch scripts time
// touches by it.
struct SwapPosition {
    // Swap requests taken up to this frame (writes of 2 to REG_LIST_SWAP, CC_LIST_SWAP, the
    // calibration's and the logo's lists): the program makes the same ones in the same order
    // in every run, where two that came before one frame (the statistics count one swap then)
    // count two. 0: none yet.
    uint64_t swap = 0;
    uint64_t frames_since = 0;  // frames since the frame that took it (0: this one did)

    friend bool operator==(const SwapPosition&, const SwapPosition&) = default;
};

// What the chip has done since the run began, for the summary and the status overlay.
struct StatisticsSnapshot {
    uint64_t frames = 0;          // displayed frames
    uint64_t swaps = 0;           // display lists swapped in
    uint64_t commands = 0;        // coprocessor commands completed
    uint64_t list_words = 0;      // display-list words passed through the FIFO
    uint64_t bus_bytes = 0;       // bytes exchanged over the bus, address phase included
    uint64_t transactions = 0;    // chip-select periods
    uint64_t ignored_writes = 0;  // bus bytes written to ROM, read-only or unmapped addresses
    uint64_t faults = 0;          // coprocessor faults
    uint64_t unknown_words = 0;   // unknown words in the distinct lists swapped in
    uint64_t late_frames = 0;     // realtime frames shown a quarter period or more after their time
    uint64_t repeated_frames = 0;  // frames without a new list in a screen loop (display.h)
    double seconds = 0;            // wall time since the run started
};

// Whether the coprocessor is stopped by a fault now, since which displayed frame, and how many
// faults the run has had (a program that recovered through REG_COPRO_RESET has faults > 0 and is
// not faulted).
struct FaultState {
    bool faulted = false;
    uint64_t since_frame = 0;  // the displayed frame count when the fault happened
    uint64_t faults = 0;
};

class ChipFace {
  public:
    // True when a new frame is ready within `timeout`.
    virtual bool wait_frame(std::chrono::milliseconds timeout) = 0;
    virtual const Frame& frame() const = 0;
    // Displayed frames since reset: the number of the frame held (the first is 1).
    virtual uint64_t frame_number() const = 0;
    // The touch the held frame sampled.
    virtual ScreenTouch frame_touch() const = 0;
    // The list the held frame shows, counted in the program's swaps.
    virtual SwapPosition frame_position() const = 0;
    // The calibration target on the held frame; nullopt: none.
    virtual std::optional<CalibrationTarget> shown_calibration_target() const = 0;
    // The CC_PLAY_LOGO animation's frame (0-based) on the panel now, if the logo plays.
    virtual std::optional<uint32_t> shown_logo_frame() const = 0;
    virtual void touch_given() = 0;
    virtual void release_frame() = 0;
    // The run is over: the display draws and completes no further frame (the one held stays as
    // it is), so a program that goes on sees the chip as the run left it.
    virtual void end_frames() = 0;

    virtual void set_touch(int32_t x, int32_t y, bool pressed) = 0;
    virtual void set_fast(bool fast) = 0;

    // The programmed frame period; nullopt while the display is off.
    virtual std::optional<std::chrono::nanoseconds> programmed_frame_period() const = 0;
    // The program's next list waits for the display: REG_LIST_SWAP reads 2, or its CC_LIST_SWAP
    // waits for the frame that took the last swap to complete.
    virtual bool swap_pending() const = 0;
    virtual FaultState fault_state() const = 0;
    virtual StatisticsSnapshot statistics() const = 0;

    // Frame captures (core/capture_file.h); `release` names the emulator writing one.
    // frame_recorded(): the held frame was recorded (every frame while captures are on; otherwise
    // the first drawn after record_next_frame()). frame_capture(): its capture file, with the
    // touch it sampled; empty when the frame was not recorded. fault_capture(): the capture of
    // the frame that was on the panel when the last fault happened, with the fault's record;
    // complete once fault_state() counts the fault, empty when no frame had been shown.
    virtual bool frame_recorded() const = 0;
    virtual std::vector<uint8_t> frame_capture(const char* release) const = 0;
    virtual std::vector<uint8_t> fault_capture(const char* release) const = 0;
    virtual void record_next_frame() = 0;

  protected:
    ~ChipFace() = default;
};

}  // namespace novixemu
