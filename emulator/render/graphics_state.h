// The display engine's graphics state and bitmap handle definitions, as the display-list words
// set them.
//
// A GraphicsState lives for one display list: every list starts from the power-on values below,
// and dl_push_state / dl_pop_state save and restore all of it. Bitmap handles are chip state that
// outlives a list (a program defines a handle once and draws it in every later frame).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/display_list_words.h"
#include "render/fixed_point.h"
#include "render/frame.h"

namespace novixemu {

inline constexpr int BITMAP_HANDLE_COUNT = 32;
// dl_bitmap_draw_size and dl_bitmap_shape store 512 as 0 in their 9-bit fields.
inline constexpr int BITMAP_SIZE_ZERO_MEANS = 512;

// Half-open pixel rectangle [x0, x1) x [y0, y1), always within the panel.
struct ClipRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = PANEL_WIDTH;
    int y1 = PANEL_HEIGHT;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    static ClipRect panel() { return {}; }
    // The panel part of the rectangle at (x, y) of size w x h pixels.
    static ClipRect of(int x, int y, int w, int h) {
        return {std::clamp(x, 0, PANEL_WIDTH), std::clamp(y, 0, PANEL_HEIGHT),
                std::clamp(x + w, 0, PANEL_WIDTH), std::clamp(y + h, 0, PANEL_HEIGHT)};
    }
};

// (u, v) = (a x + b y + c, d x + e y + f), x and y relative to the vertex.
struct BitmapTransform {
    int32_t a_q8 = 256;
    int32_t b_q8 = 0;
    int32_t c_256ths = 0;  // 1/256 bitmap pixel
    int32_t d_q8 = 0;
    int32_t e_q8 = 256;
    int32_t f_256ths = 0;  // 1/256 bitmap pixel

    bool axis_aligned() const { return b_q8 == 0 && d_q8 == 0; }
};

struct BitmapHandle {
    uint32_t address = 0;  // 20-bit graphics address of cell 0
    BitmapFormat format = FORMAT_ARGB1555;
    uint32_t stride_bytes = 0;   // bytes from one line of the layout to the next
    uint32_t layout_height = 0;  // lines per cell; 0 in the shape word stands for 512
    bool filter_bilinear = false;
    bool wrap_x = false;
    bool wrap_y = false;
    uint32_t draw_width = BITMAP_SIZE_ZERO_MEANS;  // pixels, 1..512
    uint32_t draw_height = BITMAP_SIZE_ZERO_MEANS;

    void set_shape(uint32_t word) {
        format = BitmapFormat(list_field::SHAPE_FORMAT.of(word));
        stride_bytes = list_field::SHAPE_STRIDE.of(word);
        layout_height = list_field::SHAPE_HEIGHT.of(word);
        if (layout_height == 0)
            layout_height = BITMAP_SIZE_ZERO_MEANS;
    }
    void set_draw_size(uint32_t word) {
        filter_bilinear = list_field::DRAW_FILTER.of(word) != 0;
        wrap_x = list_field::DRAW_WRAP_X.of(word) != 0;
        wrap_y = list_field::DRAW_WRAP_Y.of(word) != 0;
        draw_width = list_field::DRAW_WIDTH.of(word);
        draw_height = list_field::DRAW_HEIGHT.of(word);
        if (draw_width == 0)
            draw_width = BITMAP_SIZE_ZERO_MEANS;
        if (draw_height == 0)
            draw_height = BITMAP_SIZE_ZERO_MEANS;
    }
    bool operator==(const BitmapHandle&) const = default;

    // Address of cell n: the chip does this sum in its 20-bit graphics space.
    uint32_t cell_address(uint32_t cell) const {
        return (address + cell * stride_bytes * layout_height) & 0xFFFFF;
    }
};

struct GraphicsState {
    uint32_t rgb = 0xFFFFFF;  // 0xRRGGBB
    uint8_t alpha = 255;
    uint32_t clear_rgb = 0;
    uint8_t clear_alpha = 0;  // stored only: the colour buffer has no alpha channel
    uint8_t clear_tag = 0;
    int32_t point_radius_16ths = 16;
    int32_t line_thickness_16ths = 16;  // a pen radius: 16 draws a line 2 pixels wide
    // Untagged drawing reports 0, so only what a program tags explicitly is touchable.
    uint8_t tag = 0;
    bool tag_mask = true;
    // The clip as the words gave it (a later dl_clip_size applies to the origin as sent), and
    // the part of it on the panel, which is what drawing is limited to.
    int clip_x = 0, clip_y = 0, clip_w = PANEL_WIDTH, clip_h = PANEL_HEIGHT;
    ClipRect clip;
    uint8_t handle = 0;
    uint8_t cell = 0;
    BitmapTransform xform;
    uint8_t primitive = 0;  // a PrimitiveKind, 0 before any dl_begin_prims
};

// Saved states of dl_push_state; a push beyond the depth drops the save, a pop of nothing is
// ignored.
inline constexpr int STATE_STACK_DEPTH = 8;

}  // namespace novixemu
