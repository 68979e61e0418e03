// The decoded trace: what the program says to the chip and what the chip makes of it.
//
// One line per event: "<source> <text>", then a tab and a second column with what depends on
// thread timing (the frame count when the line was written, how often a poll repeated).
// Comparisons ignore the second column (`cut -f1`): two runs of the same program with the same
// touch script give the same first columns, byte for byte. Sources: "bus" (one transaction),
// "cop" (a coprocessor command or display-list word, with its FIFO offset), "disp" (a swap, an
// unknown display-list word), "touch" (the panel pressed, moved or released), "fault", and
// "end" (the one line that says where a trace was cut, below).
//
// Bus lines are written as the program's transactions happen, on its thread. Lines of the chip's
// own threads (chip_line) are queued and placed by what the program could observe: they are
// written just before the next bus read of a register that shows the chip's progress
// (REG_FIFO_READ, REG_LIST_FILL, REG_LIST_SWAP; the bus lets the chip settle before such a read
// when tracing, see bus.cpp), or at the end of the trace. Where the chip's threads ran meanwhile
// never moves a line.
//
// Polls are folded, so a trace of a busy-polling program stays small: reads that follow each
// other with no write between are one poll, written when it ends as one line per distinct read
// (the same place, the same answer) in the order first seen, its count in the second column. A
// drain loop reading REG_FIFO_READ and REG_FIFO_WRITE in turn thus shows each answer once, however
// often the loop went round. How often a program read REG_CHIP_ID before the boot depends on the
// wall clock, and whether it did at all on when its thread began: in a poll that then reads the
// booted chip, those reads are only counted, in the second column of the answer after them. The
// chip's lines released by a read come just before it: a poll
// that has begun is written up to there first. A read of a touch register or REG_FRAME_COUNT
// releases the touch lines of the frames its answer comes from (Display::frame_result), so a
// program that polls the touch sees the press before the read that found it.
//
// Complete for any program: when the run ends the display draws no further frame, and the run
// lets the program go on until it is quiet (close() with a TraceEnding that says it was); every
// line is then written. A program still at work after that (an endless one that never waits for
// the chip) cannot have a tail that every run reaches, so the trace is cut where every run gets:
// before the poll in which the program first saw the frame count the run ended with (each read
// carries the frames completed when it was answered), and the last line says so. Until the end
// the lines from that poll on are kept in memory, so a pipe is cut the same way as a file.
//
// The file: an OutputPort (output_port.h) that the library opens with the one file writer, so a
// trace that cannot be written completely (a full disk, a closed pipe) leaves no file, and one
// to a device or a pipe (/dev/stdout) is written directly.
//
// Threads: any thread may write; one mutex orders the lines. enabled() is a relaxed flag that lets
// hot paths skip all formatting; activity() and repeats() are read without the mutex by whoever
// waits for the program to go quiet.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/output_port.h"

namespace novixemu {

inline constexpr uint32_t TRACE_DATA_BYTES = 16;  // data bytes a bus line shows

struct BusTransactionRecord {
    bool write = false;
    uint8_t address_bytes = 0;  // 3 for a complete address phase
    uint32_t address = 0;       // 22-bit start address
    uint32_t count = 0;         // data bytes
    uint8_t data[TRACE_DATA_BYTES] = {};
    // A read of a register that shows the chip's progress: the chip's queued lines go first.
    bool observes_chip = false;
    // REG_FRAME_COUNT when the transaction ended (after the chip settled, for observes_chip):
    // the frames completed that its answer could reflect.
    uint32_t frames_completed = 0;
    // A read of a register that a frame's completion sets, answered as of observed_frames: the
    // touch lines of those frames go first.
    bool observes_frames = false;
    uint32_t observed_frames = 0;
    // A read of REG_CHIP_ID; before_boot: it answered 0, the chip not yet booted.
    bool reads_identity = false, before_boot = false;
};

// How the program stood when the trace was closed.
struct TraceEnding {
    // The program was still at work after the run had ended: the trace is cut (see above).
    bool program_busy = false;
    uint64_t last_frame = 0;  // the frame the run ended on
};

// The bus line's text for one transaction, without source.
std::string describe_transaction(const BusTransactionRecord& t);

class Trace {
  public:
    // Starts a trace into `file`, already open.
    void open(std::unique_ptr<OutputPort> file);
    // Writes what is queued and folded, cut as `ending` says, and completes the file. False
    // with `error` set (the file's one line) when any of it could not be written; the file is
    // gone then. The default ending keeps everything.
    bool close(std::string& error, const TraceEnding& ending = {});
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    // The frame count shown in the second column from now on.
    void set_frame(uint64_t frame) { frame_.store(frame, std::memory_order_relaxed); }
    // Counts every line made (a transaction other than a repeated read, a chip line), and every
    // read that only repeated one of the current poll: a program whose activity stands while its
    // repeats go on waits for a chip that no longer changes.
    uint64_t activity() const { return activity_.load(std::memory_order_relaxed); }
    uint64_t repeats() const { return repeats_.load(std::memory_order_relaxed); }

    // A line of the chip's own threads (coprocessor, display), queued until the program observes.
    void chip_line(const char* source, const std::string& text);
    void bus_transaction(const BusTransactionRecord& t);

  private:
    void write_line(const char* source, const std::string& text, const std::string& timing);
    void release_chip_lines(bool touch_only, uint32_t frames = 0);
    void flush_poll();
    void keep_tail();
    void write_file(const std::string& bytes);
    std::string frame_column() const;

    struct Queued {
        const char* source;
        std::string text;
        uint64_t frame;
    };

    std::atomic<bool> enabled_{false};
    std::atomic<uint64_t> frame_{0};
    std::atomic<uint64_t> activity_{0}, repeats_{0};
    std::mutex mutex_;
    std::unique_ptr<OutputPort> file_;
    struct PollRead {
        std::string text;
        uint64_t frame;  // when first seen
        uint64_t count;
        // REG_CHIP_ID before the boot: folded into the poll's first answer after it, if any.
        bool before_boot = false;
        uint64_t reads_before_boot = 0;  // ... so many, for this answer's second column
    };
    // A poll with more distinct reads than this is written in pieces.
    static constexpr size_t MAX_POLL_READS = 64;
    // A tail longer than this goes to the file, and the trace can no longer be cut there.
    static constexpr size_t MAX_TAIL_BYTES = 4u << 20;

    std::vector<Queued> queued_;    // the chip's lines the program has not observed yet
    std::vector<Queued> released_;  // observed during the current poll
    std::vector<PollRead> poll_;
    uint32_t poll_frames_ = 0;  // frames_completed of the poll's latest read
    // The lines from the poll that first saw the latest frame count on, not yet in the file.
    std::string tail_;
    bool cut_point_ = false;       // tail_ starts at such a poll
    uint32_t cut_frames_ = 0;      // ... which saw this frame count
    bool cut_point_lost_ = false;  // tail_ grew too long and went to the file
};

}  // namespace novixemu
