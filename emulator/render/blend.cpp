#include "render/blend.h"

#include <algorithm>

namespace novixemu {

SolidPainter::SolidPainter(const PixelTarget& target, const Paint& paint)
    : target_(target),
      paint_(paint),
      src_times_alpha_(blend_lanes::spread(paint.rgb) * paint.alpha) {}

void SolidPainter::span(int y, int x_begin, int x_end, const Coverage8* coverage) {
    using namespace blend_lanes;
    uint32_t* rgb = target_.rgb + y * PANEL_WIDTH;
    uint8_t* tag = target_.tag + y * PANEL_WIDTH;
    const uint32_t alpha = paint_.alpha;
    if (coverage == nullptr) {
        if (alpha == 255) {
            std::fill(rgb + x_begin, rgb + x_end, paint_.rgb);
        } else if (alpha != 0) {
            const uint64_t constant = src_times_alpha_ + LANE_HALF;
            const uint32_t keep = 255 - alpha;
            for (int x = x_begin; x < x_end; ++x) {
                rgb[x] = pack(div255(constant + spread(rgb[x]) * keep));
            }
        }
        if (paint_.tag_enabled)
            std::fill(tag + x_begin, tag + x_end, paint_.tag);
        return;
    }
    for (int x = x_begin; x < x_end; ++x) {
        const uint32_t c = coverage[x - x_begin];
        if (c == 0)
            continue;
        const uint32_t a = c == 255 ? alpha : mul255(alpha, c);
        if (a == 255) {
            rgb[x] = paint_.rgb;
        } else if (a != 0) {
            rgb[x] = blend_rgb(paint_.rgb, rgb[x], a);
        }
        if (paint_.tag_enabled && c >= COVERAGE_HALF)
            tag[x] = paint_.tag;
    }
}

void blend_texel_row(const PixelTarget& target, const Paint& paint, const TexelRow& row) {
    uint32_t* rgb = target.rgb + row.y * PANEL_WIDTH;
    uint8_t* tag = target.tag + row.y * PANEL_WIDTH;
    const uint32_t alpha = paint.alpha;
    for (int x = row.x_begin; x < row.x_end; ++x) {
        const int i = x - row.x_begin;
        const uint32_t texel_alpha = row.alpha[i];
        if (texel_alpha == 0)
            continue;
        const uint32_t colour =
            row.rgb == nullptr ? paint.rgb : modulate_rgb(row.rgb[i], paint.rgb);
        const uint32_t a = texel_alpha == 255 ? alpha : mul255(alpha, texel_alpha);
        if (a == 255) {
            rgb[x] = colour;
        } else if (a != 0) {
            rgb[x] = blend_rgb(colour, rgb[x], a);
        }
        if (paint.tag_enabled && texel_alpha >= COVERAGE_HALF)
            tag[x] = paint.tag;
    }
}

void clear_rect(const PixelTarget& target, const ClipRect& clip, bool colour, uint32_t rgb,
                bool tag, uint8_t tag_value) {
    if (clip.empty())
        return;
    for (int y = clip.y0; y < clip.y1; ++y) {
        if (colour) {
            uint32_t* row = target.rgb + y * PANEL_WIDTH;
            std::fill(row + clip.x0, row + clip.x1, rgb);
        }
        if (tag) {
            uint8_t* row = target.tag + y * PANEL_WIDTH;
            std::fill(row + clip.x0, row + clip.x1, tag_value);
        }
    }
}

}  // namespace novixemu
