// A program's displayed frames written as a string, one character a frame: 'S' takes a new list,
// '.' shows the last one again (a pause of the program, or a frame it was too slow for). For tests
// of what is timed by the program's swaps.
#pragma once

#include <string>
#include <vector>

#include "core/chip_face.h"

namespace emulator_test {

// positions[f] is where frame f stands (positions[0]: before the first frame, swap 0).
inline std::vector<novixemu::SwapPosition> swap_positions(const std::string& frames) {
    std::vector<novixemu::SwapPosition> positions(1);
    for (char c : frames) {
        const novixemu::SwapPosition at = positions.back();
        positions.push_back(c == 'S' ? novixemu::SwapPosition{at.swap + 1, 0}
                                     : novixemu::SwapPosition{at.swap, at.frames_since + 1});
    }
    return positions;
}

}  // namespace emulator_test
