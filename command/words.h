// The chip's vocabulary: display-list words and coprocessor commands, each a 32-bit word sent
// least significant byte first.
//
// A display-list word carries its opcode in bits 24..31, except the two vertex forms, told apart
// by their top bits (bit 31: cell vertex; bit 30: fine vertex). A coprocessor command has all top
// 24 bits set; its argument words follow it directly. Units: pixels for cell vertices, clip
// rectangles and text positions; 1/16 pixel for fine vertices, the point radius and the line
// thickness; colours red << 16 | green << 8 | blue.
#pragma once

#include <cstdint>

// Primitive kinds for dl_begin_prims.
inline constexpr uint32_t PRIM_BITMAPS = 1;     // a bitmap cell per vertex, top left at the vertex
inline constexpr uint32_t PRIM_POINTS = 2;      // a disc of the point radius per vertex
inline constexpr uint32_t PRIM_LINES = 3;       // a line per pair of vertices
inline constexpr uint32_t PRIM_EDGE_ABOVE = 7;  // fills above the line through a pair of vertices

constexpr uint32_t dl_list_end() {
    return 0x00000000;
}
// address: byte address of the current handle's bitmap; 20 bits are kept.
constexpr uint32_t dl_bitmap_addr(uint32_t address) {
    return 0x01000000 | (address & 0xFFFFF);
}
constexpr uint32_t dl_clear_rgb(uint32_t rgb) {
    return 0x02000000 | (rgb & 0xFFFFFF);
}
constexpr uint32_t dl_set_tag(uint8_t tag) {
    return 0x03000000 | tag;
}
constexpr uint32_t dl_rgb(uint32_t rgb) {
    return 0x04000000 | (rgb & 0xFFFFFF);
}
constexpr uint32_t dl_use_bitmap(uint32_t handle) {
    return 0x05000000 | (handle & 0x1F);
}
// Bitmap formats for dl_bitmap_shape.
inline constexpr uint32_t FORMAT_4BPP = 2;  // 4 bits of coverage a pixel, the left pixel high

// format 5 bits, stride in bytes 10 bits, height in lines 9 bits.
constexpr uint32_t dl_bitmap_shape(uint32_t format, uint32_t stride, uint32_t height) {
    return 0x07000000 | (format & 0x1F) << 19 | (stride & 0x3FF) << 9 | (height & 0x1FF);
}
// width and height in pixels, 9 bits each.
constexpr uint32_t dl_bitmap_draw_size(bool filter, bool wrap_x, bool wrap_y, uint32_t width,
                                       uint32_t height) {
    return 0x08000000 | uint32_t(filter) << 20 | uint32_t(wrap_x) << 19 | uint32_t(wrap_y) << 18 |
           (width & 0x1FF) << 9 | (height & 0x1FF);
}
constexpr uint32_t dl_point_radius(uint32_t sixteenths) {
    return 0x0D000000 | sixteenths;
}
constexpr uint32_t dl_line_thickness(uint32_t sixteenths) {
    return 0x0E000000 | sixteenths;
}
constexpr uint32_t dl_alpha(uint8_t alpha) {
    return 0x10000000 | alpha;
}
// Bitmap transform coefficients, 256 standing for 1.0.
constexpr uint32_t dl_xform_a(uint32_t v) {
    return 0x15000000 | v;
}
constexpr uint32_t dl_xform_b(uint32_t v) {
    return 0x16000000 | v;
}
constexpr uint32_t dl_xform_c(uint32_t v) {
    return 0x17000000 | v;
}
constexpr uint32_t dl_xform_d(uint32_t v) {
    return 0x18000000 | v;
}
constexpr uint32_t dl_xform_e(uint32_t v) {
    return 0x19000000 | v;
}
constexpr uint32_t dl_xform_f(uint32_t v) {
    return 0x1A000000 | v;
}
// Top left corner of the clip rectangle in pixels: 9 bits of x, 9 bits of y.
constexpr uint32_t dl_clip_origin(int32_t x, int32_t y) {
    return 0x1B000000 | ((uint32_t(x) << 9) & 0x3FE00) | (uint32_t(y) & 0x1FF);
}
// Clip rectangle size in pixels: 10 bits each.
constexpr uint32_t dl_clip_size(uint32_t width, uint32_t height) {
    return 0x1C000000 | (width & 0x3FF) << 10 | (height & 0x3FF);
}
constexpr uint32_t dl_begin_prims(uint32_t kind) {
    return 0x1F000000 | (kind & 0xF);
}
constexpr uint32_t dl_push_state() {
    return 0x22000000;
}
constexpr uint32_t dl_pop_state() {
    return 0x23000000;
}
// Buffers for dl_clear_buffers, inside the clip rectangle: the colour buffer takes the clear
// colour, the tag buffer the clear tag.
inline constexpr uint32_t CLEAR_COLOUR = 4;
inline constexpr uint32_t CLEAR_STENCIL = 2;
inline constexpr uint32_t CLEAR_TAG = 1;
inline constexpr uint32_t CLEAR_ALL = CLEAR_COLOUR | CLEAR_STENCIL | CLEAR_TAG;

constexpr uint32_t dl_clear_buffers(uint32_t mask) {
    return 0x26000000 | (mask & 7);
}
// Fine coordinates count sixteenths of a pixel.
inline constexpr int32_t FINE_PER_PIXEL = 16;
constexpr int32_t fine(int32_t pixels) {
    return pixels * FINE_PER_PIXEL;
}
// The whole pixel a fine coordinate lies in: an arithmetic shift, rounding toward minus infinity.
constexpr int32_t whole_pixels(int32_t fine_coordinate) {
    return fine_coordinate >> 4;
}

// x and y in 1/16 pixel, each kept as a 15-bit two's complement value.
constexpr uint32_t dl_vertex_fine(int32_t x, int32_t y) {
    return 0x40000000 | (uint32_t(x) & 0x7FFF) << 15 | (uint32_t(y) & 0x7FFF);
}
// x and y in pixels (9 bits each), the bitmap handle (5 bits) and cell (7 bits).
constexpr uint32_t dl_vertex_cell(uint32_t x, uint32_t y, uint32_t handle, uint32_t cell) {
    return 0x80000000 | (x & 0x1FF) << 21 | (y & 0x1FF) << 12 | (handle & 0x1F) << 7 |
           (cell & 0x7F);
}

// Coprocessor commands.
// A new list at MEM_DISPLAY_LIST + 0, once any swap asked for has been taken.
inline constexpr uint32_t CC_LIST_START = 0xFFFFFF00;
// Shows the list from the next frame on; the coprocessor goes on at once.
inline constexpr uint32_t CC_LIST_SWAP = 0xFFFFFF01;
inline constexpr uint32_t CC_PRINT_TEXT = 0xFFFFFF0C;       // position, font and options, string
inline constexpr uint32_t CC_TOUCH_CALIBRATE = 0xFFFFFF15;  // result word
inline constexpr uint32_t CC_FILL = 0xFFFFFF1B;             // address, byte value, byte count
inline constexpr uint32_t CC_COPY = 0xFFFFFF1D;             // destination, source, byte count
inline constexpr uint32_t CC_APPEND_LIST = 0xFFFFFF1E;      // address, byte count
inline constexpr uint32_t CC_DECOMPRESS = 0xFFFFFF22;       // destination, then a zlib stream
inline constexpr uint32_t CC_BIND_FONT = 0xFFFFFF2B;        // font number, metric block address
inline constexpr uint32_t CC_PRINT_NUMBER = 0xFFFFFF2E;     // position, font and options, value
// The chip's own logo animation: it leaves its last list in MEM_DISPLAY_LIST, its length in
// REG_LIST_FILL, and both FIFO offsets at 0.
inline constexpr uint32_t CC_PLAY_LOGO = 0xFFFFFF31;

// Options of CC_PRINT_TEXT and CC_PRINT_NUMBER.
inline constexpr uint32_t OPT_TWO_DIGITS = 0x0002;   // a number with at least two digits
inline constexpr uint32_t OPT_CENTER_X = 0x0200;     // x is the text's horizontal centre
inline constexpr uint32_t OPT_CENTER_BOTH = 0x0600;  // (x, y) is the text's centre

// Position argument: x in bits 0..15, y in bits 16..31, each 16-bit two's complement pixels.
constexpr uint32_t cc_position(int32_t x, int32_t y) {
    return (uint32_t(x) & 0xFFFF) | (uint32_t(y) & 0xFFFF) << 16;
}
// Font and options argument: the font number in bits 0..15, the options in bits 16..31.
constexpr uint32_t cc_font_options(uint32_t font, uint32_t options) {
    return (font & 0xFFFF) | (options & 0xFFFF) << 16;
}
// Bytes a string takes in the command stream: its characters, the NUL, padding to a word.
constexpr uint32_t cc_text_bytes(uint32_t length) {
    return (length + 1 + 3) & ~3u;
}
