// The decoded trace: what the program says to the chip and what the chip makes of it.
//
// One line per event: "<source> <text>", then a tab and a second column with what depends on
// thread timing (the frame count when the line was written, how often a poll repeated).
// Comparisons ignore the second column (`cut -f1`): two runs of the same program with the same
// touch script give the same first columns, byte for byte. Sources: "bus" (one transaction),
// "cop" (a coprocessor command or display-list word, with its FIFO offset), "disp" (a swap, an
// unknown display-list word), "touch" (the panel pressed, moved or released), "fault".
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
// often the loop went round. The chip's lines released during a poll come before it.
//
// The file: an OutputPort (output_port.h) that the library opens with the one file writer, so a
// trace that cannot be written completely (a full disk, a closed pipe) leaves no file, and one
// to a device or a pipe (/dev/stdout) is written directly.
//
// Threads: any thread may write; one mutex orders the lines. enabled() is a relaxed flag that lets
// hot paths skip all formatting.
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
    uint64_t settled_swaps = 0;  // with observes_chip: swaps completed once the chip settled
};

// The bus line's text for one transaction, without source.
std::string describe_transaction(const BusTransactionRecord& t);

class Trace {
  public:
    // Starts a trace into `file`, already open.
    void open(std::unique_ptr<OutputPort> file);
    // Writes what is queued and folded, and completes the file. False with `error` set (the
    // file's one line) when any of it could not be written; the file is gone then. `last_swaps`
    // is the swaps
    // completed when the front end showed its last frame: the trace ends with the last poll
    // that observed fewer (the program had to pass it to ask for the last swap), so what the
    // program did while the run was being ended, which depends on timing, is left out. The
    // default keeps everything.
    bool close(std::string& error, uint64_t last_swaps = UINT64_MAX);
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    // The frame count shown in the second column from now on.
    void set_frame(uint64_t frame) { frame_.store(frame, std::memory_order_relaxed); }

    // A line of the chip's own threads (coprocessor, display), queued until the program observes.
    void chip_line(const char* source, const std::string& text);
    void bus_transaction(const BusTransactionRecord& t);

  private:
    void write_line(const char* source, const std::string& text, const std::string& timing);
    void release_chip_lines();
    void flush_poll();
    std::string frame_column() const;

    struct Queued {
        const char* source;
        std::string text;
        uint64_t frame;
    };

    std::atomic<bool> enabled_{false};
    std::atomic<uint64_t> frame_{0};
    std::mutex mutex_;
    std::unique_ptr<OutputPort> file_;
    struct PollRead {
        std::string text;
        uint64_t frame;  // when first seen
        uint64_t count;
    };
    // A poll with more distinct reads than this is written in pieces.
    static constexpr size_t MAX_POLL_READS = 64;

    std::vector<Queued> queued_;    // the chip's lines the program has not observed yet
    std::vector<Queued> released_;  // observed during the current poll
    std::vector<PollRead> poll_;
    uint64_t poll_observed_swaps_ = 0;  // the most swaps a read of the poll observed
    uint64_t bytes_written_ = 0;
    // Where the file may end: after the first poll that observed each new swap count.
    struct EndPoint {
        uint64_t swaps;
        uint64_t bytes;
    };
    std::vector<EndPoint> end_points_;
};

}  // namespace novixemu
