// Where each word of the display list being built came from: the coprocessor command that
// appended it (its FIFO offset and bytes), a run of display-list words the FIFO passed through, or
// nothing known (written over the bus, or before recording began). Kept only while frame captures
// are on; otherwise every call returns at once after one relaxed load.
//
// Contract
// - The coprocessor notes every word it writes into MEM_DISPLAY_LIST (by word index, 0..2047),
//   the bus every word it writes there itself. A word's origin is its last writer.
// - take() is called by the display when it copies a swapped list: it returns the origins of the
//   list's first `words` words, with only the origins they name. The coprocessor does not write
//   display-list memory between a swap request and that copy (coprocessor.h), so the origins are
//   those of the list as requested.
// - Any thread may call; one mutex orders them, taken only while recording.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "memory/chip_memory.h"

namespace novixemu {

inline constexpr uint32_t LIST_WORD_SLOTS = MEM_DISPLAY_LIST_SIZE / 4;
inline constexpr uint16_t NO_ORIGIN = 0xFFFF;

struct ListOrigin {
    enum class Kind : uint8_t {
        Words = 0,    // display-list words in the FIFO, passed through as they were
        Command = 1,  // a coprocessor command; `bytes` holds its word, arguments and string
    };
    Kind kind = Kind::Words;
    uint16_t fifo_offset = 0;  // of the command, or of the first word of the run
    std::vector<uint8_t> bytes;
};

struct ListOrigins {
    std::vector<ListOrigin> origins;
    std::vector<uint16_t> word_origin;  // per list word: an index into origins, or NO_ORIGIN

    bool empty() const { return word_origin.empty(); }
};

class ListOriginRecorder {
  public:
    ListOriginRecorder();

    void set_recording(bool on);
    bool recording() const { return recording_.load(std::memory_order_relaxed); }
    void reset();

    // `count` words from word index `first`. A command's bytes are copied.
    void words_passed(uint32_t first, uint32_t count, uint32_t fifo_offset);
    void command_wrote(uint32_t first, uint32_t count, uint32_t fifo_offset,
                       const std::vector<uint8_t>& command_bytes);
    void bus_wrote(uint32_t first, uint32_t count);
    // CC_LIST_START: a new list begins. Origins no word names any more are let go.
    void list_started();

    ListOrigins take(uint32_t words);

  private:
    void assign(uint32_t first, uint32_t count, uint16_t origin);
    uint16_t add(ListOrigin origin);
    void let_go_of_unnamed();

    std::atomic<bool> recording_{false};
    std::mutex mutex_;
    ListOrigins building_;
};

}  // namespace novixemu
