// Blending onto the colour buffer and writing the tag buffer: the last stage of the pipeline.
//
// Contract
// - The colour buffer holds 0x00RRGGBB per pixel, PANEL_WIDTH pixels per row; the tag buffer one
//   byte per pixel in the same layout. Callers pass only pixels inside the clip rectangle.
// - Per channel, result = (src x a + dst x (255 - a) + 127) / 255 with exact integer division,
//   where a = alpha x coverage x texel alpha, each product rounded the same way. Alpha 255 gives
//   src exactly and alpha 0 leaves dst unchanged.
// - The tag buffer takes the current tag wherever coverage (times texel alpha for bitmaps) is at
//   least one half, whatever the alpha, while the tag mask is on.
#pragma once

#include <cstdint>

#include "render/coverage.h"
#include "render/fixed_point.h"
#include "render/graphics_state.h"

namespace novixemu {

// n / 255 rounded down, exact for every n in 0 .. 65535.
constexpr uint32_t div255(uint32_t n) {
    return ((n + 1) * 257) >> 16;
}

// a x b / 255 for 8-bit a, b, rounded like the blend.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    return div255(a * b + 127);
}

constexpr uint32_t blend_channel(uint32_t src, uint32_t dst, uint32_t a) {
    return div255(src * a + dst * (255 - a) + 127);
}

namespace blend_lanes {
// Three 16-bit lanes, blue at bit 0, green at 16, red at 32: the products of one channel never
// exceed 65152, so a whole pixel blends in one 64-bit multiply-add without carries between lanes.
inline constexpr uint64_t LANE_MASK = 0x000000FF00FF00FFull;
inline constexpr uint64_t LANE_ONES = 0x0000000100010001ull;
inline constexpr uint64_t LANE_HALF = 0x0000007F007F007Full;
constexpr uint64_t spread(uint32_t rgb) {
    return uint64_t(rgb & 0xFF) | uint64_t(rgb & 0xFF00) << 8 | uint64_t(rgb & 0xFF0000) << 16;
}
constexpr uint32_t pack(uint64_t lanes) {
    return uint32_t(lanes & 0xFF) | uint32_t(lanes >> 8 & 0xFF00) |
           uint32_t(lanes >> 16 & 0xFF0000);
}
// Lane-wise n / 255 for n <= 65534: (n + n / 256 + 1) / 256 is exact there.
constexpr uint64_t div255(uint64_t n) {
    return ((n + ((n >> 8) & LANE_MASK) + LANE_ONES) >> 8) & LANE_MASK;
}
}  // namespace blend_lanes

// dst blended toward src by alpha a (0..255), all three channels, exact as blend_channel.
constexpr uint32_t blend_rgb(uint32_t src, uint32_t dst, uint32_t a) {
    using namespace blend_lanes;
    return pack(div255(spread(src) * a + spread(dst) * (255 - a) + LANE_HALF));
}

// Per-channel product of two colours, each channel rounded like mul255.
constexpr uint32_t modulate_rgb(uint32_t x, uint32_t y) {
    return mul255(x >> 16 & 0xFF, y >> 16 & 0xFF) << 16 |
           mul255(x >> 8 & 0xFF, y >> 8 & 0xFF) << 8 | mul255(x & 0xFF, y & 0xFF);
}

// Where drawing lands: the frame's colour and tag buffers, PANEL_WIDTH pixels a row.
struct PixelTarget {
    uint32_t* rgb;
    uint8_t* tag;
};

// Paint state of one primitive: what a covered pixel becomes.
struct Paint {
    uint32_t rgb = 0xFFFFFF;
    uint8_t alpha = 255;
    uint8_t tag = 0;
    bool tag_enabled = true;
};

// A coverage sink that blends the paint's colour by coverage and writes tags.
class SolidPainter final : public CoverageSink {
  public:
    SolidPainter(const PixelTarget& target, const Paint& paint);
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override;

  private:
    PixelTarget target_;
    Paint paint_;
};

// One row of sampled bitmap texels. rgb == nullptr means every texel is white (the alpha
// formats), so the paint's colour is drawn as it is.
struct TexelRow {
    int y;
    int x_begin;
    int x_end;
    const uint32_t* rgb;   // texel colour 0xRRGGBB per pixel, or nullptr
    const uint8_t* alpha;  // texel alpha per pixel
};

void blend_texel_row(const PixelTarget& target, const Paint& paint, const TexelRow& row);

// Sets every pixel of the clip rectangle to a colour and/or a tag.
void clear_rect(const PixelTarget& target, const ClipRect& clip, bool colour, uint32_t rgb,
                bool tag, uint8_t tag_value);

}  // namespace novixemu
