// A picture the inspector makes: RGB, three bytes a pixel, rows from the top left. The tool writes
// them as PNG files; a front end draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/renderer.h"

namespace novixemu::inspect {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    Picture() = default;
    Picture(uint32_t w, uint32_t h, uint32_t fill_rgb = 0);
    void set(uint32_t x, uint32_t y, uint32_t rgb);  // 0xRRGGBB; outside the picture: ignored
    uint32_t at(uint32_t x, uint32_t y) const;
};

// The colour buffer of a frame, as the panel shows it.
Picture picture_of(const Frame& frame);
// Each pixel as an n x n square, for pictures too small to read (n from 1).
Picture enlarged(const Picture& picture, uint32_t n);

// A rectangle's border, one pixel wide, dashed in two colours so that it shows on any picture.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open; empty when x0 >= x1 or y0 >= y1
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    void add(int x, int y);       // grows to hold the pixel
    void add(const PixelBox& b);  // grows to hold the box
};
void outline(Picture& picture, const PixelBox& box);

}  // namespace novixemu::inspect
