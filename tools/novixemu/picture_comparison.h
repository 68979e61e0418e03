// Two pictures of the panel compared pixel by pixel: what `novixemu compare` and the screen
// tests report. Pixels are RGB bytes, rows from the top left; a pixel differs when one of its
// channels differs by more than the tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace novixemu_tool {

inline constexpr uint32_t PICTURE_WIDTH = 480;
inline constexpr uint32_t PICTURE_HEIGHT = 272;

// A PNG file read as the panel's picture; false with one line in `error` (the path and why:
// unreadable, not a PNG, not 480 x 272).
bool read_panel_picture(const std::string& path, std::vector<uint8_t>& rgb, std::string& error);

struct PictureDifference {
    uint64_t pixels = 0;  // how many differ
    uint32_t first_x = 0, first_y = 0;
    uint32_t actual_rgb = 0, reference_rgb = 0;  // 0xRRGGBB at the first
};

PictureDifference compare_pictures(const std::vector<uint8_t>& actual,
                                   const std::vector<uint8_t>& reference, int tolerance);

// The difference picture: the pixels that differ red, the others the actual picture at a
// quarter of its brightness; written through the emulator's own PNG writer and its one file
// writer (a file of that name is replaced whole, or left as it was). False with one line in
// `error`, "cannot write the difference picture PATH: REASON".
bool write_difference_picture(const std::string& path, const std::vector<uint8_t>& actual,
                              const std::vector<uint8_t>& reference, int tolerance,
                              std::string& error);

}  // namespace novixemu_tool
