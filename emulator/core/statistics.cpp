/*
 * Clears and copies out the run's counters, one relaxed atomic at a time.
 */
#include "core/statistics.h"

#include <initializer_list>

namespace novixemu {

// Needs the writers idle: bump() loads and then stores, so a count in progress could put the old
// total back.
void Statistics::reset() {
    for (auto* c :
         {&frames_, &swaps_, &commands_, &list_words_, &bus_bytes_, &transactions_,
          &ignored_writes_, &faults_, &unknown_words_, &late_frames_, &repeated_frames_}) {
        c->store(0, std::memory_order_relaxed);
    }
}

// The counters are read one after another while their writers may go on, so the values need not
// belong to one instant.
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

}  // namespace novixemu
