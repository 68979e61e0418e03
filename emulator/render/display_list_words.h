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
    // For the public word builders (emulator/include/novixemu/display_list.h) and the reference,
    // which tools/chip_reference generates from these: the builder's parameter, its unit in the
    // name (x_16ths, width_px), and what the field holds, its unit and range.
    const char* parameter = nullptr;
    const char* meaning = nullptr;

    constexpr uint32_t of(uint32_t word) const { return word >> shift & ((1u << bits) - 1); }
    // Two's complement fields: the transform's and a fine vertex's.
    constexpr bool is_signed() const {
        return shown == FieldShown::Q8 || shown == FieldShown::Q8Pixels ||
               shown == FieldShown::FinePosition;
    }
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
inline constexpr ListField BITMAP_ADDRESS{
    "",        0,
    20,        FieldShown::Hex20,
    "address", "20-bit graphics address (general memory 0x00000.., ROM 0xC0000..)"};
inline constexpr ListField COLOUR{
    "", 0, 24, FieldShown::Hex24, "rgb", "0xRRGGBB, 8 bits a channel"};
inline constexpr ListField TAG{"", 0, 8, FieldShown::Unsigned, "tag", "0..255"};
inline constexpr ListField ALPHA{
    "", 0, 8, FieldShown::Unsigned, "alpha", "0 transparent .. 255 opaque"};
inline constexpr ListField HANDLE{"", 0, 5, FieldShown::Unsigned, "handle", "0..31"};
inline constexpr ListField CELL{"", 0, 7, FieldShown::Unsigned, "cell", "0..127"};
inline constexpr ListField ONE_BIT{
    "", 0, 1, FieldShown::Unsigned, "enabled", "1 write tags (reset), 0 do not"};
inline constexpr ListField SHAPE_FORMAT{"format", 19,        5, FieldShown::Unsigned,
                                        "format", "FORMAT_*"};
inline constexpr ListField SHAPE_STRIDE{"stride",
                                        9,
                                        10,
                                        FieldShown::Unsigned,
                                        "stride_bytes",
                                        "bytes from one line to the next, 0..1023"};
inline constexpr ListField SHAPE_HEIGHT{
    "height", 0, 9, FieldShown::Unsigned, "height_lines", "lines a cell, 1..511; 0 stands for 512"};
inline constexpr ListField DRAW_FILTER{
    "filter", 20, 1, FieldShown::Unsigned, "filter", "1 bilinear, 0 nearest texel"};
inline constexpr ListField DRAW_WRAP_X{
    "wrap_x", 19, 1, FieldShown::Unsigned, "wrap_x", "1 repeat beyond the layout, 0 transparent"};
inline constexpr ListField DRAW_WRAP_Y{
    "wrap_y", 18, 1, FieldShown::Unsigned, "wrap_y", "1 repeat beyond the layout, 0 transparent"};
inline constexpr ListField DRAW_WIDTH{
    "width", 9, 9, FieldShown::Unsigned, "width_px", "pixels, 1..511; 0 stands for 512"};
inline constexpr ListField DRAW_HEIGHT{
    "height", 0, 9, FieldShown::Unsigned, "height_px", "pixels, 1..511; 0 stands for 512"};
inline constexpr ListField RADIUS{
    "", 0, 13, FieldShown::Sixteenths, "radius_16ths", "1/16 pixel, 0..8191 (up to 511.9 pixels)"};
inline constexpr ListField XFORM_COEFFICIENT{
    "", 0, 17, FieldShown::Q8, "coefficient_256ths", "1/256: -256.0 .. 255.996 (256 is 1.0)"};
inline constexpr ListField XFORM_OFFSET{
    "", 0, 24, FieldShown::Q8Pixels, "offset_256ths", "1/256 bitmap pixel"};
inline constexpr ListField CLIP_X{"x", 9, 9, FieldShown::Unsigned, "x_px", "pixels, 0..511"};
inline constexpr ListField CLIP_Y{"y", 0, 9, FieldShown::Unsigned, "y_px", "pixels, 0..511"};
inline constexpr ListField CLIP_WIDTH{"width",          10, 10, FieldShown::Unsigned, "width_px",
                                      "pixels, 0..1023"};
inline constexpr ListField CLIP_HEIGHT{"height",         0, 10, FieldShown::Unsigned, "height_px",
                                       "pixels, 0..1023"};
inline constexpr ListField PRIMITIVE{"", 0, 4, FieldShown::Primitive, "kind", "PRIM_*"};
inline constexpr ListField CLEAR_COLOUR{"colour", 2,
                                        1,        FieldShown::Unsigned,
                                        "colour", "1 clear the colour buffer to the clear colour"};
inline constexpr ListField CLEAR_STENCIL{
    "stencil", 1, 1, FieldShown::Unsigned, "stencil", "1 clear the stencil buffer"};
inline constexpr ListField CLEAR_TAG{
    "tag", 0, 1, FieldShown::Unsigned, "tag", "1 clear the tag buffer to the clear tag"};
inline constexpr ListField VERTEX_X{"x", 21, 9, FieldShown::Unsigned, "x_px", "pixels, 0..511"};
inline constexpr ListField VERTEX_Y{"y", 12, 9, FieldShown::Unsigned, "y_px", "pixels, 0..511"};
inline constexpr ListField VERTEX_HANDLE{
    "handle", 7, 5, FieldShown::Unsigned, "handle", "bitmap handle 0..31, for PRIM_BITMAPS"};
inline constexpr ListField VERTEX_CELL{
    "cell", 0, 7, FieldShown::Unsigned, "cell", "cell 0..127, for PRIM_BITMAPS"};
// A fine vertex's halves, 1/16 pixel, signed; the trace shows both as FINE_POSITION, and a
// builder takes them as two parameters.
inline constexpr ListField FINE_X{
    "x", 15, 15, FieldShown::Unsigned, "x_16ths", "1/16 pixel: -1024.0 .. 1023.94 pixels"};
inline constexpr ListField FINE_Y{
    "y", 0, 15, FieldShown::Unsigned, "y_16ths", "1/16 pixel: -1024.0 .. 1023.94 pixels"};
inline constexpr ListField FINE_POSITION{"", 0, 30, FieldShown::FinePosition};
}  // namespace list_field

// A primitive kind of dl_begin_prims, and a bitmap format of dl_bitmap_shape, with what each
// means: the reference's and the public headers' text.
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

// "PRIM_LINES"; nullptr for a kind the display engine does not draw.
constexpr const char* primitive_kind_name(uint32_t kind) {
    for (const PrimitiveKindInfo& p : PRIMITIVE_KINDS) {
        if (p.kind == kind)
            return p.name;
    }
    return nullptr;
}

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
