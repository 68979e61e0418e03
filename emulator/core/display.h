// The display: frame timing from the panel registers, swaps, and the per-frame work.
//
// Contract
// - Frame period = REG_PCLK_DIV x REG_LINE_TOTAL x REG_FRAME_TOTAL / 48 MHz; a divider or total
//   of 0 turns the display off: no frames, and a requested swap stays pending.
// - A swap is pending while REG_LIST_SWAP reads 2. At the next frame the display copies
//   MEM_DISPLAY_LIST as the active list (the memory keeps its contents), REG_LIST_SWAP reads 0
//   again and the coprocessor is woken, in that order. The swap is complete only once that
//   frame is (below): until then swap_incomplete() holds back the coprocessor's next
//   CC_LIST_SWAP and the routines that show a list a frame.
// - Every frame: take a pending swap (MEM_DISPLAY_LIST copied up to its dl_list_end), render the
//   active list, black out what lies outside REG_LINE_VISIBLE x REG_FRAME_VISIBLE, count the
//   frame and hand the picture to the front end; then sample the touch made while it is on
//   screen into the touch registers (REG_TOUCHED_TAG from its tag buffer, and against the
//   calibration target it shows, target_touch.h), and only then complete its swap. A program
//   that reads the touch once its next batch has drained (the swap completed) so builds with
//   the touch of the frame it last saw, and that list is on screen two frames after it.
// - Realtime speed paces frames by the wall clock, and takes the next frame's swap no sooner than
//   half a period after the last frame completed (a front end that gives its touch late, as a
//   window whose present waits for the screen, moves the frames' phase, not the program's time
//   to build its list); fast speed shows a frame as soon as a swap is pending, else after the
//   programmed period, and completes a frame with a program's list only once the program has
//   gone on from its last swap (program_acted(); at most PROGRAM_PATIENCE periods), so what the
//   program reads after a swap never depends on how far the display has come. A swap request or
//   a change of the timing registers wakes the display at once.
// - Statistics of what a person would see stutter: a realtime frame handed over a quarter of a
//   period or more after its time is late (its time: when it was due, or when the front end
//   let go of the frame before, if that was later, since a front end that holds a frame holds
//   the display on purpose); a frame without a new list inside a screen loop is repeated
//   (repeated_frames.h).
// - Threads: the display renders frame n + 1 into its second buffer while the front end holds
//   frame n (between wait_frame() and release_frame()), and hands n + 1 over once n is released.
//   While it holds frame n the front end sets the touch made during it and says so with
//   touch_given() (release_frame() says it too); only then is that touch sampled and frame n's
//   swap completed, so touch scripts and the autopilot act in the frames they name at any speed.
//   The front end reads frame_number(), shown_position() and sampled_touch() for the frame it
//   holds before touch_given(). Each waiter has its own condition variable: a swap request or a
//   release wakes only the display, and the front end is woken only by a finished frame.
// - In fast speed, with CPUs to spare, each frame's lower rows are drawn on a second thread of
//   the display's (frame_bands.h); realtime and recorded frames are drawn by the display alone.
// - The display owns the display engine (render/renderer.h); it tells the coprocessor what it
//   needs to know through its port (coprocessor_port.h), and the speed is the display's: the
//   chip and its bus ask it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "core/chip_state.h"
#include "core/coprocessor_port.h"
#include "core/frame_bands.h"
#include "core/frame_record.h"
#include "core/registers.h"
#include "core/repeated_frames.h"
#include "core/target_touch.h"
#include "core/touch_panel.h"
#include "core/unknown_list_words.h"
#include "render/renderer.h"

namespace novixemu {

inline constexpr uint64_t SYSTEM_CLOCK_HZ = 48'000'000;
// A quarter period (4.2 ms at 60 frames/s): a realtime frame this late is a visible hitch.
inline constexpr int LATE_FRAME_SHARE_DIVISOR = 4;

// nullopt: the display is off.
std::optional<std::chrono::nanoseconds> frame_period(const RegisterFile& registers);

struct DisplayConfig {
    bool touch = true;  // NOVIXEMU_FLAG_TOUCH: the panel reports touches
    bool fast = false;  // fast speed: a frame as soon as a swap is pending
};

class Display {
  public:
    Display(ChipState& chip, CoprocessorPort& coprocessor);
    ~Display();

    void reset(const DisplayConfig& config);
    void start();
    void stop();
    // The run has ended: the display draws no further frame and completes none (the frame the
    // front end holds stays as it is, its touch unsampled), so what a program can still observe
    // is the chip as the run left it. stop() follows later; start() begins anew.
    void end_frames();
    bool frames_ended() const { return frames_ended_.load(std::memory_order_acquire); }
    // Fast-forward: switches between the two speeds while the display runs.
    void set_fast(bool fast);
    bool fast() const { return fast_.load(std::memory_order_relaxed); }

    // CC_LIST_SWAP, or a bus write of 2 to REG_LIST_SWAP once its transaction has ended; a list
    // of the calibration or the logo. `by_program`: the program will read the touch once the
    // swap has gone through and go on from there (fast speed waits for that: thread_main).
    void request_swap(bool by_program);
    // The program went on from what it read since its last swap: it wrote to the chip, or polls
    // a register that only a frame's completion changes (the bus says so).
    void program_acted();
    // A bus transaction that wrote REG_PCLK_DIV, REG_LINE_TOTAL or REG_FRAME_TOTAL has ended: the
    // next frame is planned afresh from the last one with the new period, so a long period once
    // programmed never keeps the display asleep.
    void timing_changed();
    // REG_LIST_SWAP reads 2: a swap requested and not yet taken by a frame.
    bool swap_pending() const;
    // The program's next list waits for the display: a swap pending, or a CC_LIST_SWAP deferred
    // to the completion of the frame that took the last one (REG_LIST_SWAP reads 0 meanwhile).
    bool next_list_waiting() const;
    // A swap requested whose frame is not yet complete (taken, its touch not yet sampled), or a
    // CC_LIST_SWAP deferred to that completion.
    bool swap_incomplete() const { return incomplete_.load(std::memory_order_acquire); }
    // A swap requested whose list the display has not copied yet: until it has, display-list
    // memory must keep the list as it was requested.
    bool list_untaken();
    // CC_LIST_SWAP while the last swap's frame is not yet complete: the display requests it
    // itself when it completes that frame (then swap_deferred() is false), so the next frame
    // can follow at once instead of waiting for the coprocessor's thread to run. False: nothing
    // is pending any more, request it now.
    bool defer_swap_request();
    bool swap_deferred();
    void cancel_deferred_swap();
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
    // The swap request whose list the held frame shows (chip_face.h).
    SwapPosition shown_position() const {
        return {swaps_shown_.load(std::memory_order_acquire),
                frames_since_swap_.load(std::memory_order_acquire)};
    }

    // The register cell `cell` that a frame's completion sets (the touch registers,
    // REG_FRAME_COUNT) read together with REG_FRAME_COUNT: `frames` is the frame whose results
    // `value` is, for a trace that places the frame's touch line before the read that saw it.
    struct FrameResult {
        uint32_t value;
        uint32_t frames;
    };
    FrameResult frame_result(uint32_t cell);

    // Frame records (frame_record.h): of every frame while recording, else of the next frame
    // drawn after record_next_frame(). frame_record() is the record of the frame the front end
    // holds (valid as frame() is), nullptr when that frame was not recorded.
    void set_recording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    void record_next_frame() { record_next_.store(true, std::memory_order_relaxed); }
    const FrameRecord* frame_record() const;
    // The record of the frame on the panel now (the last one shown), for a coprocessor fault:
    // its own record when it was recorded; otherwise it is drawn again, from the list, the
    // handles and the touch it was drawn with and the bytes of chip memory as they are now, on
    // the calling thread. nullopt when no frame has been shown since reset.
    std::optional<FrameRecord> record_shown_frame();

    void set_touch(int32_t x, int32_t y, bool pressed);
    // The touch in the registers while the front end holds its frame: the one made during the
    // frame before (valid from wait_frame until touch_given or release_frame).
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
    // The same, keeping the frame's record beside it.
    void render_recorded(Frame& back, FrameRecord& record);
    // `record`'s list drawn from `memory` into `into` with its bytes, registers and blanking
    // filled in; `renderer` holds the handles the list begins with.
    static void draw_recorded(Renderer& renderer, FrameRecorder& recorder, const ChipMemory& memory,
                              const RegisterFile& registers, Frame& into, FrameRecord& record);
    // The rendered frame goes on screen: its swap shown (target, logo, statistics, trace), the
    // frame counted.
    void show_frame(bool swapped);
    // Once the front end has given the touch made while the frame is on screen: that touch
    // sampled against it, its swap completed.
    void complete_frame(bool swapped);
    // Under mutex_: what a request says about the program (request_swap).
    void note_request(bool by_program);
    void sample_touch(const Frame& rendered);
    void trace_touch(const TouchRegisters& sampled);

    ChipState& chip_;
    CoprocessorPort& coprocessor_;
    Renderer renderer_;
    FrameBands bands_;         // fast frames' second thread
    bool spare_cpus_ = false;  // enough CPUs for it and for spinning (display.cpp)
    bool touch_enabled_ = true;
    std::array<uint32_t, DISPLAY_LIST_WORDS> active_{};
    uint32_t active_words_ = 1;  // words of active_ up to and with its dl_list_end
    // Two picture buffers: the front end holds frames_[shown_] while the other is rendered.
    std::array<Frame, 2> frames_;
    std::array<FrameRecord, 2> records_;  // beside frames_: frame 0 where none was recorded
    // What each of frames_ was drawn from, kept for every frame (a list of a few hundred words
    // and the handles: a copy of a couple of KiB against a draw of a tenth of a millisecond), so
    // that a fault can record the frame on the panel without recording every frame. Written
    // under drawn_mutex_ as a frame begins; record_shown_frame() reads it under the same lock,
    // which also keeps the frame shown from being drawn over while its record is copied.
    struct DrawnFrame {
        uint64_t frame = 0;  // 0: none yet
        std::vector<uint32_t> list;
        std::array<BitmapHandle, BITMAP_HANDLE_COUNT> handles{};
        CaptureTouch touch;
        ListOrigins origins;
    };
    std::array<DrawnFrame, 2> drawn_;
    std::mutex drawn_mutex_;
    std::atomic<bool> recording_{false}, record_next_{false};
    FrameRecorder recorder_;
    ListOrigins active_origins_;  // of active_, when the coprocessor recorded them
    int shown_ = 0;
    std::atomic<uint64_t> frame_number_{0};
    // shown_position(): written with frame_number_, once the front end has let go of the frame
    // before.
    std::atomic<uint64_t> swaps_shown_{0}, frames_since_swap_{0};
    std::atomic<uint64_t> swaps_completed_{0};
    // Screen touch: bit 32 pressed, bits 16..31 x, 0..15 y (signed 16-bit pixels).
    std::atomic<uint64_t> touch_{0};
    // touch_ as the last completed frame sampled it: written once the front end has given it,
    // read by the front end while it holds the next frame, before it gives the next touch.
    uint64_t sampled_touch_ = 0;
    TargetTouchLog target_touch_;
    uint64_t traced_touch_ = 0;  // the touch last traced: bit 32 pressed, REG_TOUCH_POSITION
    UnknownListWords unknown_words_;
    RepeatedFrames repeated_;

    mutable std::mutex mutex_;
    std::mutex results_mutex_;  // a frame's touch registers and REG_FRAME_COUNT, set together
    std::condition_variable display_wake_;  // a swap (fast), timing, touch given, release, stop
    std::condition_variable frame_shown_;   // a frame for the front end, or stop
    bool frame_ready_ = false;              // the front end holds frames_[shown_]
    std::chrono::steady_clock::time_point released_at_{};  // the front end let go of a frame
    bool touch_given_ = true;                              // the touch of the next frame is set
    bool given_this_hold_ = false;  // ... by touch_given() while the frame is held
    // touch_given_, for the display to spin on in fast speed without the lock.
    std::atomic<bool> touch_given_flag_{true};
    std::atomic<bool> fast_{false};
    uint64_t timing_changes_ = 0;
    uint64_t swaps_requested_ = 0, swaps_taken_ = 0;  // the requests, and those a frame took
    uint64_t swaps_copied_ = 0;                       // ... and whose list it has copied
    bool deferred_request_ = false;                   // defer_swap_request() not yet made
    // The last request: the program's (see request_swap), and program_acts_ when it was made;
    // as of the swap the last frame took.
    bool program_request_ = false, program_take_ = false;
    uint64_t acts_at_request_ = 0, acts_at_take_ = 0;
    std::atomic<uint64_t> program_acts_{0};
    std::atomic<bool> act_waiter_{false};  // thread_main waits for program_acts_ to move
    std::atomic<bool> incomplete_{false};  // swap_incomplete(); set under mutex_
    bool stop_ = false;
    std::atomic<bool> frames_ended_{false};
    std::thread thread_;
};

}  // namespace novixemu
