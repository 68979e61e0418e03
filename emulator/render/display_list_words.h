// Display-list opcodes as the display engine executes them. A word carries its opcode in bits
// 24..31, except the vertex forms: bit 31 set is a cell vertex, bit 31 clear and bit 30 set a
// fine vertex. A word with all top 24 bits set is no display-list word but a coprocessor
// command, which never reaches the display engine.
#pragma once

#include <array>
#include <cstddef>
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

// One field of a display-list word: bits shift .. shift + bits - 1.
struct WordField {
    const char* name;  // the builder's parameter, its unit in the name: x_16ths, width_px
    uint8_t shift;
    uint8_t bits;
    bool is_signed;       // two's complement
    const char* meaning;  // what it holds, its unit and range: the reference's text
};

inline constexpr size_t MAX_WORD_FIELDS = 5;

// A display-list word as the display engine executes it: the bits that say which word it is
// (the opcode in bits 24..31, or a vertex's marks in the top bits), its fields, and what it does.
// The public word builders (emulator/include/novixemu/display_list.h) and the reference document
// are generated from these rows.
struct DisplayListWordInfo {
    const char* name;  // the builder's name, as the trace shows the word
    uint32_t fixed;    // the word with every field 0
    uint32_t fixed_mask;
    std::array<WordField, MAX_WORD_FIELDS> fields;
    const char* meaning;
};

inline constexpr uint32_t OPCODE_MASK = 0xFF000000u;
constexpr uint32_t opcode_bits(DisplayListOpcode op) {
    return uint32_t(op) << 24;
}

inline constexpr WordField RGB_FIELD{"rgb", 0, 24, false, "0xRRGGBB, 8 bits a channel"};
inline constexpr WordField TAG_FIELD{"tag", 0, 8, false, "0..255"};
inline constexpr WordField ALPHA_FIELD{"alpha", 0, 8, false, "0 transparent .. 255 opaque"};
inline constexpr WordField RADIUS_FIELD{"radius_16ths", 0, 13, false,
                                        "1/16 pixel, 0..8191 (up to 511.9 pixels)"};
inline constexpr WordField XFORM_COEFFICIENT_FIELD{"coefficient_256ths", 0, 17, true,
                                                   "1/256: -256.0 .. 255.996 (256 is 1.0)"};
inline constexpr WordField XFORM_OFFSET_FIELD{"offset_256ths", 0, 24, true, "1/256 bitmap pixel"};

inline constexpr DisplayListWordInfo DISPLAY_LIST_WORD_TABLE[] = {
    {"dl_list_end",
     opcode_bits(DL_LIST_END),
     OPCODE_MASK,
     {},
     "end of the list: nothing after it is drawn, and a swap copies the list up to here"},
    {"dl_bitmap_addr",
     opcode_bits(DL_BITMAP_ADDR),
     OPCODE_MASK,
     {WordField{"address", 0, 20, false,
                "20-bit graphics address (general memory 0x00000.., ROM 0xC0000..)"}},
     "where the current bitmap handle's cell 0 starts"},
    {"dl_clear_rgb",
     opcode_bits(DL_CLEAR_RGB),
     OPCODE_MASK,
     {RGB_FIELD},
     "the colour dl_clear_buffers clears to; reset black"},
    {"dl_set_tag",
     opcode_bits(DL_SET_TAG),
     OPCODE_MASK,
     {TAG_FIELD},
     "the tag written into the tag buffer where what follows covers at least half a pixel; "
     "REG_TOUCHED_TAG reads it under the touch; reset 0"},
    {"dl_rgb",
     opcode_bits(DL_RGB),
     OPCODE_MASK,
     {RGB_FIELD},
     "the colour of what is drawn; reset white"},
    {"dl_use_bitmap",
     opcode_bits(DL_USE_BITMAP),
     OPCODE_MASK,
     {WordField{"handle", 0, 5, false, "0..31"}},
     "the bitmap handle that the dl_bitmap_* words define and PRIM_BITMAPS draws with "
     "dl_vertex_fine"},
    {"dl_cell",
     opcode_bits(DL_CELL),
     OPCODE_MASK,
     {WordField{"cell", 0, 7, false, "0..127"}},
     "the cell PRIM_BITMAPS draws with dl_vertex_fine: cell n starts at address + n x stride x "
     "height"},
    {"dl_bitmap_shape",
     opcode_bits(DL_BITMAP_SHAPE),
     OPCODE_MASK,
     {WordField{"format", 19, 5, false, "FORMAT_*"},
      WordField{"stride_bytes", 9, 10, false, "bytes from one line to the next, 0..1023"},
      WordField{"height_lines", 0, 9, false, "lines a cell, 1..511; 0 stands for 512"}},
     "the current handle's memory layout"},
    {"dl_bitmap_draw_size",
     opcode_bits(DL_BITMAP_DRAW_SIZE),
     OPCODE_MASK,
     {WordField{"filter", 20, 1, false, "1 bilinear, 0 nearest texel"},
      WordField{"wrap_x", 19, 1, false, "1 repeat beyond the layout, 0 transparent"},
      WordField{"wrap_y", 18, 1, false, "1 repeat beyond the layout, 0 transparent"},
      WordField{"width_px", 9, 9, false, "pixels, 1..511; 0 stands for 512"},
      WordField{"height_px", 0, 9, false, "pixels, 1..511; 0 stands for 512"}},
     "the current handle's drawn size, with its top left corner at the vertex, and its sampling"},
    {"dl_point_radius",
     opcode_bits(DL_POINT_RADIUS),
     OPCODE_MASK,
     {RADIUS_FIELD},
     "radius of the discs PRIM_POINTS draws; reset 16 (one pixel)"},
    {"dl_line_thickness",
     opcode_bits(DL_LINE_THICKNESS),
     OPCODE_MASK,
     {RADIUS_FIELD},
     "pen radius of lines and of rectangles' rounded corners: 16 draws a 2-pixel-wide line; "
     "reset 16"},
    {"dl_clear_alpha",
     opcode_bits(DL_CLEAR_ALPHA),
     OPCODE_MASK,
     {ALPHA_FIELD},
     "the alpha the colour buffer is cleared to; kept, the panel shows no alpha"},
    {"dl_alpha",
     opcode_bits(DL_ALPHA),
     OPCODE_MASK,
     {ALPHA_FIELD},
     "opacity of what is drawn: result = src x alpha x coverage + dst x (1 - that); reset 255"},
    {"dl_clear_tag",
     opcode_bits(DL_CLEAR_TAG),
     OPCODE_MASK,
     {TAG_FIELD},
     "the tag dl_clear_buffers clears the tag buffer to; reset 0"},
    {"dl_tag_mask",
     opcode_bits(DL_TAG_MASK),
     OPCODE_MASK,
     {WordField{"enabled", 0, 1, false, "1 write tags (reset), 0 do not"}},
     "whether drawing writes the tag buffer"},
    {"dl_xform_a",
     opcode_bits(DL_XFORM_A),
     OPCODE_MASK,
     {XFORM_COEFFICIENT_FIELD},
     "bitmap transform: u = a x + b y + c, v = d x + e y + f in bitmap pixels, x and y relative "
     "to the vertex; reset 256"},
    {"dl_xform_b",
     opcode_bits(DL_XFORM_B),
     OPCODE_MASK,
     {XFORM_COEFFICIENT_FIELD},
     "bitmap transform b (see dl_xform_a); reset 0"},
    {"dl_xform_c",
     opcode_bits(DL_XFORM_C),
     OPCODE_MASK,
     {XFORM_OFFSET_FIELD},
     "bitmap transform c (see dl_xform_a); reset 0"},
    {"dl_xform_d",
     opcode_bits(DL_XFORM_D),
     OPCODE_MASK,
     {XFORM_COEFFICIENT_FIELD},
     "bitmap transform d (see dl_xform_a); reset 0"},
    {"dl_xform_e",
     opcode_bits(DL_XFORM_E),
     OPCODE_MASK,
     {XFORM_COEFFICIENT_FIELD},
     "bitmap transform e (see dl_xform_a); reset 256"},
    {"dl_xform_f",
     opcode_bits(DL_XFORM_F),
     OPCODE_MASK,
     {XFORM_OFFSET_FIELD},
     "bitmap transform f (see dl_xform_a); reset 0"},
    {"dl_clip_origin",
     opcode_bits(DL_CLIP_ORIGIN),
     OPCODE_MASK,
     {WordField{"x_px", 9, 9, false, "pixels, 0..511"},
      WordField{"y_px", 0, 9, false, "pixels, 0..511"}},
     "top left corner of the clip rectangle, which limits all drawing and clearing; reset 0, 0"},
    {"dl_clip_size",
     opcode_bits(DL_CLIP_SIZE),
     OPCODE_MASK,
     {WordField{"width_px", 10, 10, false, "pixels, 0..1023"},
      WordField{"height_px", 0, 10, false, "pixels, 0..1023"}},
     "size of the clip rectangle; reset the whole panel, 480 x 272"},
    {"dl_begin_prims",
     opcode_bits(DL_BEGIN_PRIMS),
     OPCODE_MASK,
     {WordField{"kind", 0, 4, false, "PRIM_*"}},
     "what the vertices that follow draw"},
    {"dl_end_prims",
     opcode_bits(DL_END_PRIMS),
     OPCODE_MASK,
     {},
     "vertices draw nothing until the next dl_begin_prims"},
    {"dl_push_state",
     opcode_bits(DL_PUSH_STATE),
     OPCODE_MASK,
     {},
     "save the graphics state (colour, alpha, sizes, tag, clip, handle, cell, transform, "
     "primitive kind), 8 levels deep; a save beyond that is dropped"},
    {"dl_pop_state",
     opcode_bits(DL_POP_STATE),
     OPCODE_MASK,
     {},
     "restore the state saved last; with nothing saved, ignored"},
    {"dl_clear_buffers",
     opcode_bits(DL_CLEAR_BUFFERS),
     OPCODE_MASK,
     {WordField{"colour", 2, 1, false, "1 clear the colour buffer to the clear colour"},
      WordField{"stencil", 1, 1, false, "1 clear the stencil buffer"},
      WordField{"tag", 0, 1, false, "1 clear the tag buffer to the clear tag"}},
     "clear the chosen buffers inside the clip rectangle"},
    {"dl_vertex_fine",
     0x40000000u,
     0xC0000000u,
     {WordField{"x_16ths", 15, 15, true, "1/16 pixel: -1024.0 .. 1023.94 pixels"},
      WordField{"y_16ths", 0, 15, true, "1/16 pixel: -1024.0 .. 1023.94 pixels"}},
     "a vertex of the current primitive; pixel centres are at (x + 0.5, y + 0.5)"},
    {"dl_vertex_cell",
     0x80000000u,
     0x80000000u,
     {WordField{"x_px", 21, 9, false, "pixels, 0..511"},
      WordField{"y_px", 12, 9, false, "pixels, 0..511"},
      WordField{"handle", 7, 5, false, "bitmap handle 0..31, for PRIM_BITMAPS"},
      WordField{"cell", 0, 7, false, "cell 0..127, for PRIM_BITMAPS"}},
     "a vertex at whole pixels; PRIM_BITMAPS draws the handle and cell it names"},
};

// A primitive kind of dl_begin_prims.
struct PrimitiveKindInfo {
    PrimitiveKind kind;
    const char* name;
    const char* meaning;
};

inline constexpr PrimitiveKindInfo PRIMITIVE_KINDS[] = {
    {PRIM_BITMAPS, "PRIM_BITMAPS",
     "each vertex draws a bitmap: the handle's draw size with its top left corner there"},
    {PRIM_POINTS, "PRIM_POINTS", "each vertex draws a disc of the point radius"},
    {PRIM_LINES, "PRIM_LINES",
     "each pair of vertices draws a line of the line thickness, with round caps"},
    {PRIM_LINE_STRIP, "PRIM_LINE_STRIP", "each vertex draws a line from the one before"},
    {PRIM_EDGE_ABOVE, "PRIM_EDGE_ABOVE",
     "neighbouring vertices form edges; each fills the pixels above it within its x range"},
    {PRIM_RECTANGLES, "PRIM_RECTANGLES",
     "each pair of vertices, opposite corners, draws a rectangle rounded by the line thickness"},
};

// A bitmap format of dl_bitmap_shape.
struct BitmapFormatInfo {
    BitmapFormat format;
    const char* name;
    uint8_t bits_per_pixel;
    const char* meaning;
};

inline constexpr BitmapFormatInfo BITMAP_FORMATS[] = {
    {FORMAT_ARGB1555, "FORMAT_ARGB1555", 16,
     "1 bit alpha, 5 bits each of red, green, blue, little-endian"},
    {FORMAT_L1, "FORMAT_L1", 1, "alpha only, the leftmost pixel in the top bit"},
    {FORMAT_L4, "FORMAT_L4", 4, "alpha only, the left pixel in the high nibble"},
    {FORMAT_L8, "FORMAT_L8", 8, "alpha only"},
    {FORMAT_RGB332, "FORMAT_RGB332", 8, "3 bits red, 3 green, 2 blue, opaque"},
    {FORMAT_ARGB4, "FORMAT_ARGB4", 16, "4 bits each of alpha, red, green, blue, little-endian"},
    {FORMAT_RGB565, "FORMAT_RGB565", 16, "5 bits red, 6 green, 5 blue, little-endian, opaque"},
};

// The name of a display-list opcode as the program's word builders call it, or nullptr for an
// opcode the display engine does not execute. Vertex words have no opcode and no entry here.
constexpr const char* display_list_opcode_name(uint8_t opcode) {
    for (const DisplayListWordInfo& w : DISPLAY_LIST_WORD_TABLE) {
        if (w.fixed_mask == OPCODE_MASK && w.fixed >> 24 == opcode)
            return w.name;
    }
    return nullptr;
}

// "PRIM_LINES"; nullptr for a kind the display engine does not draw.
constexpr const char* primitive_kind_name(uint32_t kind) {
    for (const PrimitiveKindInfo& p : PRIMITIVE_KINDS) {
        if (p.kind == kind)
            return p.name;
    }
    return nullptr;
}

// Whether the display engine executes `word`: a vertex, or an opcode with a name.
constexpr bool is_known_display_list_word(uint32_t word) {
    return is_vertex_cell(word) || is_vertex_fine(word) ||
           display_list_opcode_name(opcode_of(word)) != nullptr;
}

}  // namespace novixemu
