// Display-list words the display engine does not know, reported as a program's error is: each
// distinct word named once a run (its value, its index in the list, the frame that first showed
// it) on stderr and in the trace, and counted once per list that holds it: a list shown again,
// by a later swap of the same words or because two requests fell on one frame or on two, adds
// nothing, so the count does not depend on how the swap requests fall.
//
// Contract: check() runs on the display thread when it takes a swap, over the words up to the
// list's dl_list_end (or all 2048); reset() at power-on forgets the words named and the lists
// counted. A list is known again by a 64-bit hash of its words, kept only for lists that hold an
// unknown word, so a program without such words costs no memory here.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace novixemu {

class Statistics;
class Trace;

class UnknownListWords {
  public:
    void reset() {
        named_.clear();
        counted_lists_.clear();
    }
    void check(std::span<const uint32_t> list, uint64_t frame, Statistics& stats, Trace& trace);

  private:
    void name(uint32_t word, size_t index, uint64_t frame, Trace& trace);

    std::vector<uint32_t> named_;                 // the words already named, sorted
    std::unordered_set<uint64_t> counted_lists_;  // hashes of the lists already counted
};

}  // namespace novixemu
