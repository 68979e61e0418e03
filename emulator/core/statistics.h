// Counters of what the chip did during a run, for the end-of-run summary.
//
// Each counter is a relaxed atomic: the bus, the coprocessor and the display count concurrently
// and the front end reads them. A counter with a single writer is bumped with a load and a store
// (no locked instruction), which keeps the bus's per-byte cost down.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chip_face.h"

namespace novixemu {

class Statistics {
  public:
    void reset();

    // Single writer: the bus thread.
    void add_bus_bytes(uint64_t n) { bump(bus_bytes_, n); }
    void add_transaction() { bump(transactions_, 1); }
    void add_ignored_writes(uint64_t n) { bump(ignored_writes_, n); }
    // Single writer: the coprocessor.
    void add_command() { bump(commands_, 1); }
    void add_list_word() { bump(list_words_, 1); }
    void add_fault() { bump(faults_, 1); }
    // Single writer: the display.
    void add_frame() { bump(frames_, 1); }
    void add_swap() { bump(swaps_, 1); }
    void add_unknown_words(uint64_t n) { bump(unknown_words_, n); }
    void add_late_frame() { bump(late_frames_, 1); }
    void add_repeated_frames(uint64_t n) { bump(repeated_frames_, n); }

    uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }
    uint64_t faults() const { return faults_.load(std::memory_order_relaxed); }

    StatisticsSnapshot snapshot() const;

  private:
    static void bump(std::atomic<uint64_t>& c, uint64_t n) {
        c.store(c.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }

    std::atomic<uint64_t> frames_{0}, swaps_{0}, commands_{0}, list_words_{0}, bus_bytes_{0},
        transactions_{0}, ignored_writes_{0}, faults_{0}, unknown_words_{0}, late_frames_{0},
        repeated_frames_{0};
};

}  // namespace novixemu
