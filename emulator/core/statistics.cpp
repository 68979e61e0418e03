/*
 * Clears, copies and prints the run's counters. snapshot() gathers the atomics into a plain
 * struct, and format_statistics() works from that copy alone. snapshot() leaves seconds at 0, so a
 * frame rate appears only if that field is set between the two calls.
 */
#include "core/statistics.h"

#include <cinttypes>
#include <cstdio>

#include <novixemu.h>

namespace novixemu {

// Needs the counting threads idle: bump() loads and stores separately, so one caught halfway could
// put its old total back.
void Statistics::reset() {
    for (auto* c :
         {&frames_, &swaps_, &commands_, &list_words_, &bus_bytes_, &transactions_,
          &ignored_writes_, &faults_, &unknown_words_, &late_frames_, &repeated_frames_}) {
        c->store(0, std::memory_order_relaxed);
    }
}

// The loads are independent, so during a run the fields may come from slightly different moments.
StatisticsSnapshot Statistics::snapshot() const {
    StatisticsSnapshot s;
    s.frames = frames_.load(std::memory_order_relaxed);
    s.swaps = swaps_.load(std::memory_order_relaxed);
    s.commands = commands_.load(std::memory_order_relaxed);
    s.list_words = list_words_.load(std::memory_order_relaxed);
    s.bus_bytes = bus_bytes_.load(std::memory_order_relaxed);
    s.transactions = transactions_.load(std::memory_order_relaxed);
    s.ignored_writes = ignored_writes_.load(std::memory_order_relaxed);
    s.faults = faults_.load(std::memory_order_relaxed);
    s.unknown_words = unknown_words_.load(std::memory_order_relaxed);
    s.late_frames = late_frames_.load(std::memory_order_relaxed);
    s.repeated_frames = repeated_frames_.load(std::memory_order_relaxed);
    return s;
}

std::string format_statistics(const StatisticsSnapshot& s) {
    char text[512];
    // 600 frames in 10 s give 60.00; with seconds at 0 the rate is 0.00, not a division by zero.
    double rate = s.seconds > 0 ? double(s.frames) / s.seconds : 0.0;
    // Arguments must keep the order of the format, rate third; a line over 511 characters is cut.
    std::snprintf(text, sizeof text,
                  "release " NOVIXEMU_VERSION_STRING ", frames %" PRIu64 ", swaps %" PRIu64
                  ", %.2f frames/s, coprocessor commands %" PRIu64 ", display-list words %" PRIu64
                  ", bus bytes %" PRIu64 " in %" PRIu64 " transactions, ignored writes %" PRIu64
                  ", faults %" PRIu64 ", unknown display-list words %" PRIu64
                  ", late frames %" PRIu64 ", repeated frames %" PRIu64,
                  s.frames, s.swaps, rate, s.commands, s.list_words, s.bus_bytes, s.transactions,
                  s.ignored_writes, s.faults, s.unknown_words, s.late_frames, s.repeated_frames);
    return text;
}

}  // namespace novixemu
