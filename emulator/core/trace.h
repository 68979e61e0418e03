// The decoded trace: what the program says to the chip and what the chip makes of it.
//
// One line per event, "<frame> <source> <text>": frame is the number of frames displayed so far,
// source is "bus" (one transaction), "cop" (one coprocessor command or display-list word, with
// its FIFO offset), "disp" (a swap) or "fault".
//
// Polls are folded, so a trace of a busy-polling program stays small: a bus read repeated with
// the same answer is one line with " (xN)" appended; a cycle of two to four reads repeated with
// the same answers (a drain loop reading REG_FIFO_READ and REG_FIFO_WRITE in turn) is written
// once, then "... the last K reads repeated N more times". Folded lines are written when the poll
// ends or another line comes, so the file stays in time order.
//
// Threads: any thread may write; one mutex orders the lines. enabled() is a relaxed flag that lets
// hot paths skip all formatting.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace novixemu {

inline constexpr uint32_t TRACE_DATA_BYTES = 16;  // data bytes a bus line shows

struct BusTransactionRecord {
    bool write = false;
    uint8_t address_bytes = 0;  // 3 for a complete address phase
    uint32_t address = 0;       // 22-bit start address
    uint32_t count = 0;         // data bytes
    uint8_t data[TRACE_DATA_BYTES] = {};
};

// "dl_rgb 0xFFFFFF" and so on: the word's name from the opcode table, then its fields.
std::string describe_display_list_word(uint32_t word);
// "CC_LIST_START"; "unknown command 0xFFFFFF7A" for a code the coprocessor does not know.
std::string command_name(uint32_t word);
// The bus line's text for one transaction, without frame and source.
std::string describe_transaction(const BusTransactionRecord& t);

class Trace {
  public:
    // Opens (truncates) the file; false with `error` set when it cannot be written.
    bool open(const std::string& path, std::string& error);
    void close();
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    // The frame number that prefixes lines from now on.
    void set_frame(uint64_t frame) { frame_.store(frame, std::memory_order_relaxed); }

    void line(const char* source, const std::string& text);
    void bus_transaction(const BusTransactionRecord& t);

  private:
    void write_line(uint64_t frame, const char* source, const std::string& text);
    void write_read(const std::string& text);  // a read line that history may fold later
    void end_cycle();
    void flush_poll();

    std::atomic<bool> enabled_{false};
    std::atomic<uint64_t> frame_{0};
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string poll_text_;  // the read being repeated, empty when none
    uint64_t poll_frame_ = 0;
    uint64_t poll_count_ = 0;
    std::vector<std::string> history_;  // the last reads written, with nothing in between
    std::vector<std::string> cycle_;    // the reads that are repeating, empty when none
    size_t cycle_pos_ = 0;              // the next read expected in cycle_
    uint64_t cycle_repeats_ = 0;
};

}  // namespace novixemu
