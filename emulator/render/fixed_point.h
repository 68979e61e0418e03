// Fixed-point units of the display engine, named for their layout.
//
// - Fine coordinates: signed 1/16 pixel, the unit of dl_vertex_fine, the point radius and the line
//   thickness. A whole pixel p covers [16p, 16p + 16) and its centre is at 16p + 8.
// - Transform coefficients: a, b, d, e in 1/256 (256 is 1.0); c, f in 1/256 bitmap pixel.
// - Coverage and alpha: 8 bits, 0 = nothing, 255 = all.
#pragma once

#include <cstdint>

namespace novixemu {

inline constexpr int32_t FINE_PER_PIXEL = 16;

struct FinePoint {
    int32_t x_16ths = 0;
    int32_t y_16ths = 0;
};

using Coverage8 = uint8_t;
inline constexpr Coverage8 COVERAGE_FULL = 255;
// A pixel counts as covered for the tag buffer from one half on: 0.5 x 255 rounds to 128.
inline constexpr Coverage8 COVERAGE_HALF = 128;

constexpr int32_t fine_from_pixels(int32_t pixels) {
    return pixels * FINE_PER_PIXEL;
}
constexpr float fine_to_pixels(int32_t fine) {
    return float(fine) * (1.0f / FINE_PER_PIXEL);
}
// Arithmetic shift: rounds toward minus infinity, so -1/16 pixel lies in pixel -1.
constexpr int32_t fine_floor_pixel(int32_t fine) {
    return fine >> 4;
}
constexpr int32_t fine_ceil_pixel(int32_t fine) {
    return (fine + 15) >> 4;
}

}  // namespace novixemu
