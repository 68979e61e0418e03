// RGB pictures in PNG files, three bytes a pixel, rows from the top: what the emulator captures
// and what the reference pictures and the README's strip are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// False with a reason naming the file when it cannot be read or decoded.
bool read_rgb_png(const std::string& path, RgbPicture& picture, std::string& error);

// Writes beside the target and renames, so that a failed write leaves no broken file.
bool write_rgb_png(const std::string& path, const RgbPicture& picture);
