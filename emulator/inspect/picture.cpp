/*
 * Stores pictures as packed RGB bytes and provides the pixel boxes and dashed outlines drawn on
 * them. Frames hold one 0xRRGGBB value per pixel, which picture_of splits into three bytes. Boxes
 * are half-open and grow by union, and outline draws around them, leaving Picture::set to drop
 * what falls past the right or bottom edge.
 */
#include "inspect/picture.h"

#include <algorithm>

namespace novixemu::inspect {

Picture::Picture(uint32_t w, uint32_t h, uint32_t fill_rgb) : width(w), height(h) {
    rgb.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = uint8_t(fill_rgb >> 16);
        rgb[i + 1] = uint8_t(fill_rgb >> 8);
        rgb[i + 2] = uint8_t(fill_rgb);
    }
}

void Picture::set(uint32_t x, uint32_t y, uint32_t colour) {
    if (x >= width || y >= height)
        return;
    uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

uint32_t Picture::at(uint32_t x, uint32_t y) const {
    // Unlike set, this does no bounds check, so the caller must pass a position inside the
    // picture.
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

Picture picture_of(const Frame& frame) {
    Picture p(PANEL_WIDTH, PANEL_HEIGHT);
    for (size_t i = 0; i < frame.rgb.size(); ++i) {
        p.rgb[3 * i] = uint8_t(frame.rgb[i] >> 16);
        p.rgb[3 * i + 1] = uint8_t(frame.rgb[i] >> 8);
        p.rgb[3 * i + 2] = uint8_t(frame.rgb[i]);
    }
    return p;
}

Picture enlarged(const Picture& p, uint32_t n) {
    if (n <= 1)
        return p;
    Picture big(p.width * n, p.height * n);
    for (uint32_t y = 0; y < big.height; ++y) {
        // Integer division maps each n x n block back to one source pixel: with n = 3, columns 0
        // to 2 read column 0.
        for (uint32_t x = 0; x < big.width; ++x)
            big.set(x, y, p.at(x / n, y / n));
    }
    return big;
}

void PixelBox::add(int x, int y) {
    add(PixelBox{x, y, x + 1, y + 1});
}

void PixelBox::add(const PixelBox& b) {
    if (b.empty())
        return;
    // An empty box is replaced rather than joined, or its zero corner would count: adding pixel
    // 40,50 must give 40,50 to 41,51, not a box from 0,0.
    if (empty()) {
        *this = b;
        return;
    }
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
}

void outline(Picture& picture, const PixelBox& box) {
    if (box.empty())
        return;
    // Just outside the box, so that the pixels it names stay visible.
    const int x0 = box.x0 - 1, y0 = box.y0 - 1, x1 = box.x1, y1 = box.y1;
    auto dash = [&](int x, int y, int along) {
        // A box touching the left or top edge has its border at -1, which must be dropped before
        // the cast to unsigned. Dashes run three pixels magenta, then three white.
        if (x >= 0 && y >= 0)
            picture.set(uint32_t(x), uint32_t(y), (along / 3) % 2 == 0 ? 0xFF00FF : 0xFFFFFF);
    };
    for (int x = x0; x <= x1; ++x) {
        dash(x, y0, x - x0);
        dash(x, y1, x - x0);
    }
    for (int y = y0; y <= y1; ++y) {
        dash(x0, y, y - y0);
        dash(x1, y, y - y0);
    }
}

}  // namespace novixemu::inspect
