// The command coprocessor: executes the command FIFO from REG_FIFO_READ up to the write offset the
// host last published in REG_FIFO_WRITE, building display lists in MEM_DISPLAY_LIST.
//
// Contract
// - step() runs commands until it cannot go on: the FIFO is drained, a command's arguments (or a
//   string's NUL) have not all arrived, a display-list write must wait for the display to copy a
//   pending swap's list, CC_LIST_SWAP for the frame of the last swap to complete, or the
//   coprocessor has faulted. It never waits itself, so tests and the fuzzer can drive it on their
//   own thread; the coprocessor thread calls it and parks until wake(), at once when it waits
//   for a swap or has nothing to do, after a spin of at most 50 us while the rest of a command
//   is expected.
// - REG_FIFO_READ moves past a command only when the command is complete, in whole words. The one
//   exception is CC_DECOMPRESS: it consumes its stream as it arrives, so REG_FIFO_READ catches up
//   with the write offset while the command waits for more, and it resumes at the next multiple
//   of 4 after the stream's end.
// - A fault stops the coprocessor: REG_FIFO_READ reads 0xFFF and one line on stderr names the
//   command, its FIFO offset and the reason. The rest of the chip goes on answering. Writing 1 to
//   REG_COPRO_RESET (request_reset()) clears it: REG_FIFO_WRITE, REG_FIFO_READ and REG_LIST_FILL
//   read 0 and the coprocessor runs again from offset 0.
// - A REG_FIFO_WRITE value that is not a multiple of 4 or lies outside the FIFO is a fault too.
// - FIFO offsets are bytes of the 4096-byte ring, always multiples of 4 here.
// - It reaches the chip's memory and registers (chip_state.h) and asks the display through its
//   port (display_port.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/calibration.h"
#include "core/capture_file.h"
#include "core/chip_state.h"
#include "core/command_table.h"
#include "core/display_port.h"
#include "core/fault_record.h"
#include "core/inflate_stream.h"
#include "core/logo.h"
#include "platform/address_wait.h"

namespace novixemu {

class Coprocessor;

inline constexpr uint32_t FONT_COUNT = 32;

// For tests (ChipConfig): called on the coprocessor thread before each step, so that a test can
// hold the coprocessor back at points it chooses, as a busy machine would. A hook that waits must
// give up once stopping() is true.
using CoprocessorStepHook = void (*)(const Coprocessor& coprocessor);

enum CommandCode : uint8_t {
    CC_LIST_START = 0x00,
    CC_LIST_SWAP = 0x01,
    CC_PRINT_TEXT = 0x0C,
    CC_TOUCH_CALIBRATE = 0x15,
    CC_FILL = 0x1B,
    CC_COPY = 0x1D,
    CC_APPEND_LIST = 0x1E,
    CC_DECOMPRESS = 0x22,
    CC_BIND_FONT = 0x2B,
    CC_PRINT_NUMBER = 0x2E,
    CC_PLAY_LOGO = 0x31,
};

class Coprocessor {
  public:
    using Outcome = CommandOutcome;

    Coprocessor(ChipState& chip, DisplayPort& display);
    ~Coprocessor();

    void reset(CoprocessorStepHook step_hook = nullptr);
    // Runs until blocked (see the contract); true if anything was consumed or executed.
    bool step();
    bool faulted() const { return faulted_.load(std::memory_order_acquire); }
    // The displayed frame count when the current fault happened; meaningful while faulted().
    uint64_t fault_frame() const { return fault_frame_.load(std::memory_order_acquire); }
    // REG_COPRO_RESET written with 1, on the bus thread when its transaction ends. A faulted
    // coprocessor is idle, so its registers read 0 at once; a running one resets at the next
    // step boundary (REG_FIFO_READ reads 0 once it has).
    void request_reset();
    // The last step() stopped inside a command whose remaining bytes are expected (the only
    // time the coprocessor thread spins before it parks).
    bool expecting_bytes() const { return expecting_bytes_; }

    void start();
    void stop();
    // How often it has been woken (new FIFO data, a swap completed), wrapping.
    uint32_t wakes() const { return wake_seq_.load(std::memory_order_seq_cst); }
    // Returns once the coprocessor thread has done all it can with what had woken it up to
    // `wakes` (it is parked or about to park), or when `go_on` says false.
    template <typename GoOn>
    void wait_settled(uint32_t wakes, GoOn go_on) const {
        while (int32_t(settled_seq_.load(std::memory_order_acquire) - wakes) < 0 && go_on() &&
               !stopping())
            std::this_thread::yield();
    }
    // The coprocessor thread is asked to end (a step hook that waits must give up then).
    bool stopping() const { return stop_.load(std::memory_order_acquire); }
    // REG_FIFO_WRITE as a bus transaction that wrote it left it: published (release) when that
    // transaction ends, so a half-written offset is never acted on, and the coprocessor woken.
    void publish_write_offset(uint32_t offset) {
        write_offset_.store(offset, std::memory_order_release);
        wake();
    }
    // Woken since it last ran dry: it has work it has not finished looking at.
    bool busy() const {
        return int32_t(settled_seq_.load(std::memory_order_acquire) -
                       wake_seq_.load(std::memory_order_acquire)) < 0;
    }
    uint32_t published_write_offset() const {
        return write_offset_.load(std::memory_order_acquire);
    }
    // The write offset back to 0 by the chip itself (REG_COPRO_RESET, the end of CC_PLAY_LOGO).
    void clear_write_offset() { write_offset_.store(0, std::memory_order_release); }
    // Something it may be waiting for happened: new FIFO data, a swap taken, stop.
    void wake() {
        wake_seq_.fetch_add(1, std::memory_order_seq_cst);
        if (parked_.load(std::memory_order_seq_cst))
            platform::wake_one_waiter(wake_seq_);
    }

    // For the long-running routines (CC_TOUCH_CALIBRATE, CC_PLAY_LOGO) and tests.
    uint32_t list_fill() const { return fill_; }
    void set_list_fill(uint32_t bytes);
    // Appends words at REG_LIST_FILL; faults (false) past 8 KiB.
    bool append_list_words(const uint32_t* words, size_t count, uint32_t fifo_offset,
                           const char* command);
    void set_read_offset(uint32_t offset);
    // The program's error: stops the coprocessor.
    void fault(const char* command, uint32_t fifo_offset, const std::string& reason);
    // What the last fault left (fault_record.h); nullopt before any since reset.
    std::optional<FaultRecord> last_fault() const;
    // The last fault with the frame that was on the panel as it happened (Display::
    // record_shown_frame), `release` naming the emulator; nullopt before any fault since reset,
    // or when no frame had been shown.
    std::optional<CaptureFile> last_fault_capture(const std::string& release) const;
    // A routine (CC_TOUCH_CALIBRATE, CC_PLAY_LOGO) wrote `count` list words from word `first`
    // itself, under the command being executed.
    void routine_wrote_list(uint32_t first, uint32_t count);
    // Our limitation, not the program's error: a line on stderr and in the trace.
    void report_unimplemented(const std::string& what);
    ChipState& chip() { return chip_; }
    const ChipState& chip() const { return chip_; }
    DisplayPort& display() { return display_; }
    const DisplayPort& display() const { return display_; }

    // CC_TOUCH_CALIBRATE and CC_PLAY_LOGO between the steps that run them; their status says
    // the front ends what is on screen.
    CalibrationRoutine calibration;
    LogoRoutine logo;

  private:
    friend struct CommandTable;  // names the handlers below in its rows

    // A command word: its row, its arguments and string checked, then its handler.
    Outcome execute(uint32_t word, uint32_t available, uint32_t& consumed);
    Outcome take_string(const char* command, uint32_t available);
    // Appends the display-list words from the read offset on; returns how many.
    uint32_t pass_list_words(uint32_t available);
    Outcome continue_decompress(uint32_t write_offset, bool& progress);

    // The handlers of command_table.cpp's rows: the arguments (and string) have arrived.
    Outcome list_start();
    Outcome list_swap();
    Outcome print_text();
    Outcome print_number();
    Outcome fill();
    Outcome copy();
    Outcome append_list();
    Outcome decompress();
    Outcome bind_font();
    Outcome touch_calibrate();
    Outcome play_logo();
    template <typename Layout>
    Outcome print_words(const char* command, Layout layout);

    bool list_write_must_wait(uint64_t address, uint64_t count) const;
    // For frame captures, while they are on: the current command's bytes in the FIFO (its word,
    // arguments and string), and the list words a write of chip memory reached.
    std::vector<uint8_t> command_bytes() const;
    void note_memory_write(uint64_t address, uint64_t count);
    void remember_command_offset(uint32_t offset);
    uint32_t arg(uint32_t index) const;  // argument word `index` (0-based) of the current command
    void trace_command(const std::string& text);
    void trace_command(const CommandInfo& command);
    // The coprocessor's side of REG_COPRO_RESET, on its own thread.
    void reset_after_request();
    void thread_main();

    ChipState& chip_;
    DisplayPort& display_;
    CoprocessorStepHook step_hook_ = nullptr;
    std::atomic<uint32_t> write_offset_{0};  // see publish_write_offset()
    uint32_t rp_ = 0;                        // FIFO read offset
    uint32_t cmd_ = 0;                       // FIFO offset of the command being executed
    uint32_t fill_ = 0;                      // REG_LIST_FILL
    bool moved_ = false;                     // the current command set the read offset itself
    // The current command: bytes it takes from the FIFO, its string, and for its trace line the
    // words it appended (-1: none said) and a note.
    uint32_t consumed_ = 0;
    std::string text_;
    int32_t appended_words_ = -1;
    const char* trace_note_ = nullptr;
    bool swap_requested_ = false;   // CC_LIST_SWAP: the swap goes out after the trace line
    bool swap_deferred_ = false;    // CC_LIST_SWAP: the display makes the request (list_swap())
    bool held_by_swap_ = false;     // CC_LIST_SWAP requested: DisplayPort::hold_after_swap()
    bool expecting_bytes_ = false;  // step() stopped inside a command that has not all arrived
    std::atomic<bool> faulted_{false};
    // The offsets of the last commands, for a fault's record: a ring, the newest at recent_next_.
    std::array<uint16_t, FAULT_RECENT_COMMANDS> recent_{};
    uint32_t recent_next_ = 0, recent_count_ = 0;
    mutable std::mutex fault_mutex_;
    std::optional<FaultRecord> last_fault_;
    std::optional<FrameRecord> fault_panel_;  // the frame on the panel at last_fault_
    std::atomic<uint64_t> fault_frame_{0};
    std::atomic<bool> reset_requested_{false};

    bool inflating_ = false;
    uint32_t inflate_command_ = 0;  // FIFO offset of the CC_DECOMPRESS word
    uint32_t inflate_next_ = 0;     // chip address of the next output byte
    uint32_t inflate_end_ = 0;      // one past the last writable address
    InflateStream inflate_;

    std::array<uint32_t, FONT_COUNT> font_blocks_{};  // metric block address per font
    uint32_t fonts_bound_ = 0;                        // bit n: font n has a metric block
    std::vector<uint32_t> words_;                     // scratch for text layout

    std::atomic<uint32_t> wake_seq_{0};
    std::atomic<uint32_t> settled_seq_{0};  // wake_seq_ as of the last step that ran dry
    std::atomic<bool> parked_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace novixemu
