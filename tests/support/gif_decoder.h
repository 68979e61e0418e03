// Test helpers: an animated GIF decoded with giflib into whole pictures, and PNG files read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emulator_test {

struct GifPicture {
    uint64_t frame_number = 0;  // from the image's "frame N" comment
    uint32_t centiseconds = 0;
    std::vector<uint32_t> rgb;  // the whole screen after the image, 0x00RRGGBB
};

struct DecodedGif {
    int width = 0, height = 0;
    bool loops = false;
    std::vector<GifPicture> pictures;
    std::string error;  // empty when it decoded
};

DecodedGif decode_gif(const std::string& path);

// 0x00RRGGBB pixels of an RGB PNG; empty if it cannot be read.
std::vector<uint32_t> read_png(const std::string& path);

}  // namespace emulator_test
