// Comparison of a picture of the 480 x 272 panel with a reviewed reference picture, a PNG file
// under a test's ref_imgs/ folder.
//
// Pictures are RGB bytes, three to a pixel, rows from the top, 480 x 272. The comparison is
// exact, pixel by pixel. A missing reference fails; references are written only when the
// environment sets NOVIXEMU_UPDATE_REFERENCES=1. On a mismatch the actual picture goes to
// <dir>/<name>_err.png and a difference picture (differing pixels red over the dimmed picture) to
// <dir>/<name>_diff.png, and the message names the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace reference_image {

inline constexpr int WIDTH = 480;
inline constexpr int HEIGHT = 272;

using RgbPicture = std::vector<uint8_t>;  // WIDTH x HEIGHT, three bytes a pixel

// False with a reason when the file is missing or not a 480 x 272 picture.
bool read_png(const std::string& path, RgbPicture& rgb, std::string& error);
bool write_png(const std::string& path, const RgbPicture& rgb);

testing::AssertionResult matches_reference(const RgbPicture& actual, const std::string& dir,
                                           const std::string& name);

}  // namespace reference_image
