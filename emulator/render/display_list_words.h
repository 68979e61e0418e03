// Display-list opcodes as the display engine executes them. A word carries its opcode in bits
// 24..31, except the vertex forms: bit 31 set is a cell vertex, bit 31 clear and bit 30 set a
// fine vertex. A word with all top 24 bits set is no display-list word but a coprocessor
// command, which never reaches the display engine.
#pragma once

#include <cstdint>

namespace novixemu {

enum DisplayListOpcode : uint8_t {
    DL_LIST_END = 0x00,
    DL_BITMAP_ADDR = 0x01,       // bits 0-19 address of the current handle's bitmap
    DL_CLEAR_RGB = 0x02,         // bits 0-23 clear colour
    DL_SET_TAG = 0x03,           // bits 0-7 tag of what is drawn next
    DL_RGB = 0x04,               // bits 0-23 drawing colour
    DL_USE_BITMAP = 0x05,        // bits 0-4 current bitmap handle
    DL_CELL = 0x06,              // bits 0-6 current cell
    DL_BITMAP_SHAPE = 0x07,      // bits 19-23 format, 9-18 stride in bytes, 0-8 height in lines
    DL_BITMAP_DRAW_SIZE = 0x08,  // bit 20 filter, 19 wrap x, 18 wrap y, 9-17 width, 0-8 height
    DL_POINT_RADIUS = 0x0D,      // radius in 1/16 pixel
    DL_LINE_THICKNESS = 0x0E,    // pen radius in 1/16 pixel: 16 draws a 2-pixel-wide line
    DL_CLEAR_ALPHA = 0x0F,       // bits 0-7
    DL_ALPHA = 0x10,             // bits 0-7 alpha of what is drawn
    DL_CLEAR_TAG = 0x12,         // bits 0-7 tag the tag buffer is cleared to
    DL_TAG_MASK = 0x14,          // bit 0: whether drawing writes the tag buffer
    DL_XFORM_A = 0x15,           // bitmap transform, a b d e in 1/256, c f in 1/256 pixel
    DL_XFORM_B = 0x16,
    DL_XFORM_C = 0x17,
    DL_XFORM_D = 0x18,
    DL_XFORM_E = 0x19,
    DL_XFORM_F = 0x1A,
    DL_CLIP_ORIGIN = 0x1B,  // bits 9-17 x, 0-8 y, pixels
    DL_CLIP_SIZE = 0x1C,    // bits 10-19 width, 0-9 height, pixels
    DL_BEGIN_PRIMS = 0x1F,  // bits 0-3 primitive kind
    DL_END_PRIMS = 0x21,
    DL_PUSH_STATE = 0x22,
    DL_POP_STATE = 0x23,
    DL_CLEAR_BUFFERS = 0x26,  // bit 2 colour, bit 1 stencil, bit 0 tag
};

enum PrimitiveKind : uint8_t {
    PRIM_BITMAPS = 1,
    PRIM_POINTS = 2,
    PRIM_LINES = 3,
    PRIM_LINE_STRIP = 4,
    PRIM_EDGE_ABOVE = 7,
    PRIM_RECTANGLES = 9,
};

// Bitmap formats of the dl_bitmap_shape format field.
enum BitmapFormat : uint8_t {
    FORMAT_ARGB1555 = 0,
    FORMAT_L1 = 1,  // one bit per pixel alpha, leftmost pixel in the top bit
    FORMAT_L4 = 2,  // four bits per pixel alpha, left pixel in the high nibble
    FORMAT_L8 = 3,
    FORMAT_RGB332 = 4,
    FORMAT_ARGB4 = 6,
    FORMAT_RGB565 = 7,
};

constexpr bool is_coprocessor_command(uint32_t word) {
    return (word & 0xFFFFFF00u) == 0xFFFFFF00u;
}
constexpr bool is_vertex_cell(uint32_t word) {
    return (word & 0x80000000u) != 0;
}
constexpr bool is_vertex_fine(uint32_t word) {
    return (word & 0xC0000000u) == 0x40000000u;
}
constexpr uint8_t opcode_of(uint32_t word) {
    return uint8_t(word >> 24);
}
// dl_list_end: any word of opcode 0 that is not a vertex (the low bits are ignored).
constexpr bool ends_list(uint32_t word) {
    return !is_vertex_cell(word) && !is_vertex_fine(word) && opcode_of(word) == 0;
}

inline constexpr uint32_t DL_WORD_LIST_END = 0x00000000;
constexpr uint32_t dl_word(DisplayListOpcode op, uint32_t fields) {
    return uint32_t(op) << 24 | fields;
}
constexpr uint32_t dl_vertex_cell_word(uint32_t x, uint32_t y, uint32_t handle, uint32_t cell) {
    return 0x80000000u | (x & 0x1FF) << 21 | (y & 0x1FF) << 12 | (handle & 0x1F) << 7 |
           (cell & 0x7F);
}
// x and y in 1/16 pixel, 15-bit two's complement each.
constexpr uint32_t dl_vertex_fine_word(int32_t x, int32_t y) {
    return 0x40000000u | (uint32_t(x) & 0x7FFF) << 15 | (uint32_t(y) & 0x7FFF);
}

// Field decoders. Widths the program never shows in a computed word are the emulator's choice:
// the point radius and line thickness take 13 bits (up to 511.9 pixels), a, b, d, e of the bitmap
// transform 17 bits of two's complement (-256.0 .. 255.996), c and f 24 bits of two's complement
// in 1/256 pixel.
constexpr int32_t sign_extend(uint32_t value, int bits) {
    uint32_t m = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return int32_t(value ^ m) - int32_t(m);
}
constexpr int32_t vertex_fine_x_16ths(uint32_t word) {
    return sign_extend(word >> 15, 15);
}
constexpr int32_t vertex_fine_y_16ths(uint32_t word) {
    return sign_extend(word, 15);
}
constexpr int32_t vertex_cell_x(uint32_t word) {
    return int32_t(word >> 21 & 0x1FF);
}
constexpr int32_t vertex_cell_y(uint32_t word) {
    return int32_t(word >> 12 & 0x1FF);
}
constexpr uint32_t vertex_cell_handle(uint32_t word) {
    return word >> 7 & 0x1F;
}
constexpr uint32_t vertex_cell_cell(uint32_t word) {
    return word & 0x7F;
}
constexpr int32_t xform_coefficient_q8(uint32_t word) {
    return sign_extend(word, 17);
}
constexpr int32_t xform_offset_256ths(uint32_t word) {
    return sign_extend(word, 24);
}
constexpr int32_t radius_16ths(uint32_t word) {
    return int32_t(word & 0x1FFF);
}

constexpr uint32_t dl_use_bitmap_word(uint32_t handle) {
    return dl_word(DL_USE_BITMAP, handle & 0x1F);
}
constexpr uint32_t dl_cell_word(uint32_t cell) {
    return dl_word(DL_CELL, cell & 0x7F);
}
constexpr uint32_t dl_begin_prims_word(PrimitiveKind kind) {
    return dl_word(DL_BEGIN_PRIMS, kind);
}

// The name of a display-list opcode as the program's word builders call it, or nullptr for an
// opcode the display engine does not execute. Vertex words have no opcode and no entry here.
constexpr const char* display_list_opcode_name(uint8_t opcode) {
    switch (opcode) {
        case DL_LIST_END:
            return "dl_list_end";
        case DL_BITMAP_ADDR:
            return "dl_bitmap_addr";
        case DL_CLEAR_RGB:
            return "dl_clear_rgb";
        case DL_SET_TAG:
            return "dl_set_tag";
        case DL_RGB:
            return "dl_rgb";
        case DL_USE_BITMAP:
            return "dl_use_bitmap";
        case DL_CELL:
            return "dl_cell";
        case DL_BITMAP_SHAPE:
            return "dl_bitmap_shape";
        case DL_BITMAP_DRAW_SIZE:
            return "dl_bitmap_draw_size";
        case DL_POINT_RADIUS:
            return "dl_point_radius";
        case DL_LINE_THICKNESS:
            return "dl_line_thickness";
        case DL_CLEAR_ALPHA:
            return "dl_clear_alpha";
        case DL_ALPHA:
            return "dl_alpha";
        case DL_CLEAR_TAG:
            return "dl_clear_tag";
        case DL_TAG_MASK:
            return "dl_tag_mask";
        case DL_XFORM_A:
            return "dl_xform_a";
        case DL_XFORM_B:
            return "dl_xform_b";
        case DL_XFORM_C:
            return "dl_xform_c";
        case DL_XFORM_D:
            return "dl_xform_d";
        case DL_XFORM_E:
            return "dl_xform_e";
        case DL_XFORM_F:
            return "dl_xform_f";
        case DL_CLIP_ORIGIN:
            return "dl_clip_origin";
        case DL_CLIP_SIZE:
            return "dl_clip_size";
        case DL_BEGIN_PRIMS:
            return "dl_begin_prims";
        case DL_END_PRIMS:
            return "dl_end_prims";
        case DL_PUSH_STATE:
            return "dl_push_state";
        case DL_POP_STATE:
            return "dl_pop_state";
        case DL_CLEAR_BUFFERS:
            return "dl_clear_buffers";
        default:
            return nullptr;
    }
}

// "PRIM_LINES" and so on; "unknown kind" for a kind the engine does not draw.
constexpr const char* primitive_kind_name(uint32_t kind) {
    switch (kind) {
        case PRIM_BITMAPS:
            return "PRIM_BITMAPS";
        case PRIM_POINTS:
            return "PRIM_POINTS";
        case PRIM_LINES:
            return "PRIM_LINES";
        case PRIM_LINE_STRIP:
            return "PRIM_LINE_STRIP";
        case PRIM_EDGE_ABOVE:
            return "PRIM_EDGE_ABOVE";
        case PRIM_RECTANGLES:
            return "PRIM_RECTANGLES";
        default:
            return "unknown kind";
    }
}

// "L4" and so on; "unknown format" for a format the chip does not have (it draws nothing).
constexpr const char* bitmap_format_name(uint32_t format) {
    switch (format) {
        case FORMAT_ARGB1555:
            return "ARGB1555";
        case FORMAT_L1:
            return "L1";
        case FORMAT_L4:
            return "L4";
        case FORMAT_L8:
            return "L8";
        case FORMAT_RGB332:
            return "RGB332";
        case FORMAT_ARGB4:
            return "ARGB4";
        case FORMAT_RGB565:
            return "RGB565";
        default:
            return "unknown format";
    }
}

// Whether the display engine executes `word`: a vertex, or an opcode with a name.
constexpr bool is_known_display_list_word(uint32_t word) {
    return is_vertex_cell(word) || is_vertex_fine(word) ||
           display_list_opcode_name(opcode_of(word)) != nullptr;
}

}  // namespace novixemu
