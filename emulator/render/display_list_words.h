// Display-list words as the chip lays them out: opcodes, the fields within a word, and builders.
// A word carries its opcode in bits 24..31, except the vertex forms: bit 31 set is a cell vertex,
// bit 31 clear and bit 30 set a fine vertex. A word with all top 24 bits set is no display-list
// word but a coprocessor command, which never reaches the display engine. What each word is called
// and does, one row a word: display_list_table.h.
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

// Where a field lies in a word, and how the trace shows it. The renderer decodes words with these
// and display_list_table.h lists them per word, so a field's place is written once.
enum class FieldShown : uint8_t {
    Unsigned,      // 12, or name=12
    Hex20,         // 0x3E800 (an address in the 20-bit graphics space)
    Hex24,         // 0xFFFFFF (a colour)
    Sixteenths,    // 16 (1/16 px)
    Q8,            // -256 (1/256), signed
    Q8Pixels,      // 512 (1/256 px), signed
    Primitive,     // PRIM_LINES
    FinePosition,  // x=.. y=.. (1/16 px; .., .. px): both halves of a fine vertex
};

struct ListField {
    const char* name;  // "": shown without a name
    uint8_t shift;
    uint8_t bits;
    FieldShown shown = FieldShown::Unsigned;

    constexpr uint32_t of(uint32_t word) const { return word >> shift & ((1u << bits) - 1); }
    // Two's complement of `bits` bits.
    constexpr int32_t signed_of(uint32_t word) const {
        const uint32_t m = 1u << (bits - 1);
        return int32_t(of(word) ^ m) - int32_t(m);
    }
};

// Widths the program never shows in a computed word are the emulator's choice: the point radius
// and line thickness take 13 bits (up to 511.9 pixels), a, b, d, e of the bitmap transform 17 bits
// of two's complement (-256.0 .. 255.996), c and f 24 bits of two's complement in 1/256 pixel.
namespace list_field {
inline constexpr ListField BITMAP_ADDRESS{"", 0, 20, FieldShown::Hex20};
inline constexpr ListField COLOUR{"", 0, 24, FieldShown::Hex24};
inline constexpr ListField BYTE{"", 0, 8};  // a tag or an alpha
inline constexpr ListField HANDLE{"", 0, 5};
inline constexpr ListField CELL{"", 0, 7};
inline constexpr ListField ONE_BIT{"", 0, 1};
inline constexpr ListField SHAPE_FORMAT{"format", 19, 5};
inline constexpr ListField SHAPE_STRIDE{"stride", 9, 10};  // bytes
inline constexpr ListField SHAPE_HEIGHT{"height", 0, 9};   // lines; 0 stands for 512
inline constexpr ListField DRAW_FILTER{"filter", 20, 1};
inline constexpr ListField DRAW_WRAP_X{"wrap_x", 19, 1};
inline constexpr ListField DRAW_WRAP_Y{"wrap_y", 18, 1};
inline constexpr ListField DRAW_WIDTH{"width", 9, 9};    // pixels; 0 stands for 512
inline constexpr ListField DRAW_HEIGHT{"height", 0, 9};  // pixels; 0 stands for 512
inline constexpr ListField RADIUS{"", 0, 13, FieldShown::Sixteenths};
inline constexpr ListField XFORM_COEFFICIENT{"", 0, 17, FieldShown::Q8};
inline constexpr ListField XFORM_OFFSET{"", 0, 24, FieldShown::Q8Pixels};
inline constexpr ListField CLIP_X{"x", 9, 9};  // pixels
inline constexpr ListField CLIP_Y{"y", 0, 9};
inline constexpr ListField CLIP_WIDTH{"width", 10, 10};
inline constexpr ListField CLIP_HEIGHT{"height", 0, 10};
inline constexpr ListField PRIMITIVE{"", 0, 4, FieldShown::Primitive};
inline constexpr ListField CLEAR_COLOUR{"colour", 2, 1};
inline constexpr ListField CLEAR_STENCIL{"stencil", 1, 1};
inline constexpr ListField CLEAR_TAG{"tag", 0, 1};
inline constexpr ListField VERTEX_X{"x", 21, 9};  // pixels
inline constexpr ListField VERTEX_Y{"y", 12, 9};
inline constexpr ListField VERTEX_HANDLE{"handle", 7, 5};
inline constexpr ListField VERTEX_CELL{"cell", 0, 7};
inline constexpr ListField FINE_X{"x", 15, 15};  // 1/16 pixel, signed
inline constexpr ListField FINE_Y{"y", 0, 15};
inline constexpr ListField FINE_POSITION{"", 0, 30, FieldShown::FinePosition};
}  // namespace list_field

constexpr int32_t vertex_fine_x_16ths(uint32_t word) {
    return list_field::FINE_X.signed_of(word);
}
constexpr int32_t vertex_fine_y_16ths(uint32_t word) {
    return list_field::FINE_Y.signed_of(word);
}
constexpr int32_t vertex_cell_x(uint32_t word) {
    return int32_t(list_field::VERTEX_X.of(word));
}
constexpr int32_t vertex_cell_y(uint32_t word) {
    return int32_t(list_field::VERTEX_Y.of(word));
}
constexpr uint32_t vertex_cell_handle(uint32_t word) {
    return list_field::VERTEX_HANDLE.of(word);
}
constexpr uint32_t vertex_cell_cell(uint32_t word) {
    return list_field::VERTEX_CELL.of(word);
}
constexpr int32_t xform_coefficient_q8(uint32_t word) {
    return list_field::XFORM_COEFFICIENT.signed_of(word);
}
constexpr int32_t xform_offset_256ths(uint32_t word) {
    return list_field::XFORM_OFFSET.signed_of(word);
}
constexpr int32_t radius_16ths(uint32_t word) {
    return int32_t(list_field::RADIUS.of(word));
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

}  // namespace novixemu
