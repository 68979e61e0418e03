// Display-list words the display engine does not know, reported as a program's error is: each
// distinct word named once a run (its value, its index in the list, the frame that first showed
// it) on stderr and in the trace, and counted once per list that holds it, not once per frame
// that shows the list.
//
// Contract: check() runs on the display thread when it takes a swap, over the words up to the
// list's dl_list_end (or all 2048); reset() at power-on forgets the words named.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace novixemu {

class Statistics;
class Trace;

class UnknownListWords {
  public:
    void reset() { named_.clear(); }
    void check(std::span<const uint32_t> list, uint64_t frame, Statistics& stats, Trace& trace);

  private:
    std::vector<uint32_t> named_;  // the words already named, sorted
};

}  // namespace novixemu
