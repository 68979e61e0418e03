// Two captures compared: the words of their lists aligned (a longest common subsequence, so that
// a word inserted early does not make every later word differ) and their pictures pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/picture.h"
#include "inspect/replay.h"

namespace novixemu::inspect {

struct WordDifference {
    int a_index = -1;  // -1: the word is only in the second list
    int b_index = -1;  // -1: only in the first
    uint32_t a_word = 0, b_word = 0;
};

struct CaptureDiff {
    std::vector<WordDifference> words;  // in list order; a changed word pairs both sides
    uint32_t differing_pixels = 0;
    PixelBox pixels;  // where they differ
    Picture picture;  // the differences in red over the first, dimmed
    bool handles_differ = false;
    bool memory_differs = false;
};

CaptureDiff diff_captures(const Replay& a, const Replay& b, Frame& scratch_a, Frame& scratch_b);

}  // namespace novixemu::inspect
