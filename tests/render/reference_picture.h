// Comparison of a 480 x 272 picture with a reviewed reference PNG, for any test that checks what
// the panel shows: the display engine's frames and the frames a whole program captured.
//
// Pictures are RGB bytes, row by row from the top left, and are compared exactly. A missing
// reference fails; references are written only when the environment sets
// NOVIXEMU_UPDATE_REFERENCES=1. On a mismatch the actual picture goes to <dir>/<name>_err.png and
// a difference picture (differing pixels red over the dimmed picture) to <dir>/<name>_diff.png,
// and the message names the first differing pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference_picture {

inline constexpr int WIDTH = 480;
inline constexpr int HEIGHT = 272;

struct Comparison {
    bool matches = false;
    std::string message;  // why not, or what was written
};

Comparison compare(const std::vector<uint8_t>& rgb, const std::string& dir,
                   const std::string& name);

// False with a reason in `error` when the file is missing or not a 480 x 272 picture.
bool read_png(const std::string& path, std::vector<uint8_t>& rgb, std::string& error);

}  // namespace reference_picture
