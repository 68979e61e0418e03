// The Veltra chip as this client knows it: from the chip's documents only (the design of the
// emulated chip and the emulator's README), written down again here on purpose. The client is
// an outside program: it includes <novixemu.h> and nothing else of the emulator or the demo, so
// a behaviour that holds only on the demo's path, or a constant that drifted, shows up here.
//
// Addresses are 22-bit chip addresses; registers are little-endian and are read and written
// with exactly their width in bytes.
#pragma once

#include <cstdint>

namespace client {

// Memory map.
inline constexpr uint32_t MEM_GENERAL = 0x000000;
inline constexpr uint32_t GENERAL_SIZE = 256 * 1024;
inline constexpr uint32_t MEM_ROM = 0x0C0000;
inline constexpr uint32_t MEM_DISPLAY_LIST = 0x100000;
inline constexpr uint32_t DISPLAY_LIST_SIZE = 8192;
inline constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;
inline constexpr uint32_t FIFO_SIZE = 4096;

struct Register {
    uint32_t address;
    int bytes;
};

inline constexpr Register REG_CHIP_ID{0x102400, 1};  // 0 until booted, then CHIP_ID
inline constexpr Register REG_FRAME_COUNT{0x102404, 4};
inline constexpr Register REG_LINE_TOTAL{0x102428, 2};
inline constexpr Register REG_LINE_VISIBLE{0x102430, 2};
inline constexpr Register REG_FRAME_TOTAL{0x10243C, 2};
inline constexpr Register REG_FRAME_VISIBLE{0x102444, 2};
inline constexpr Register REG_LIST_SWAP{0x102450, 1};
inline constexpr Register REG_DITHER_ENABLE{0x10245C, 2};
inline constexpr Register REG_PCLK_DIV{0x10246C, 1};
inline constexpr Register REG_GPIO_LEVEL{0x102490, 1};
inline constexpr Register REG_FIFO_READ{0x1024E4, 2};
inline constexpr Register REG_FIFO_WRITE{0x1024E8, 2};
inline constexpr Register REG_LIST_FILL{0x1024EC, 2};
inline constexpr Register REG_COPRO_RESET{0x1024F0, 1};
inline constexpr Register REG_TOUCH_RAW{0x10250C, 4};
inline constexpr Register REG_TOUCH_POSITION{0x102510, 4};
inline constexpr Register REG_TOUCHED_TAG{0x102518, 1};
inline constexpr Register REG_TOUCH_TRANSFORM[6] = {{0x102520, 4}, {0x102524, 4}, {0x102528, 4},
                                                    {0x10252C, 4}, {0x102530, 4}, {0x102534, 4}};

inline constexpr uint32_t CHIP_ID = 0x7C;
inline constexpr uint32_t LIST_SWAP_FRAME = 2;  // REG_LIST_SWAP: show the list from the next frame
inline constexpr uint32_t COPRO_RESET = 1;      // REG_COPRO_RESET: clear a fault
inline constexpr uint32_t FIFO_FAULT = 0xFFF;   // REG_FIFO_READ of a stopped coprocessor
inline constexpr uint32_t NO_TOUCH = 0x80008000;    // REG_TOUCH_POSITION, REG_TOUCH_RAW
inline constexpr uint32_t TRANSFORM_ONE = 0x10000;  // 1.0 in the 16.16 touch transform

// The panel: 480 x 272 visible, 48 MHz / 5 / (548 x 292) = 59.99 frames a second.
inline constexpr uint32_t PANEL_WIDTH = 480, PANEL_HEIGHT = 272;
inline constexpr uint32_t LINE_TOTAL = 548, FRAME_TOTAL = 292, PCLK_DIV = 5;

// Display-list words: the opcode in the top byte.
inline constexpr uint32_t PRIM_BITMAPS = 1, PRIM_POINTS = 2, PRIM_LINES = 3, PRIM_RECTANGLES = 9;
constexpr uint32_t dl_list_end() {
    return 0;
}
constexpr uint32_t dl_clear_rgb(uint32_t rgb) {
    return 0x02000000 | (rgb & 0xFFFFFF);
}
constexpr uint32_t dl_set_tag(uint32_t tag) {
    return 0x03000000 | (tag & 0xFF);
}
constexpr uint32_t dl_rgb(uint32_t rgb) {
    return 0x04000000 | (rgb & 0xFFFFFF);
}
constexpr uint32_t dl_point_radius(uint32_t sixteenths) {
    return 0x0D000000 | (sixteenths & 0xFFFFFF);
}
constexpr uint32_t dl_line_thickness(uint32_t sixteenths) {
    return 0x0E000000 | (sixteenths & 0xFFFFFF);
}
constexpr uint32_t dl_begin_prims(uint32_t kind) {
    return 0x1F000000 | (kind & 0xF);
}
constexpr uint32_t dl_clear_buffers(bool colour, bool stencil, bool tag) {
    return 0x26000000 | uint32_t(colour) << 2 | uint32_t(stencil) << 1 | uint32_t(tag);
}
// In pixels (15 bits of 1/16 pixel each).
constexpr uint32_t dl_vertex(int32_t x, int32_t y) {
    return 0x40000000 | (uint32_t(x * 16) & 0x7FFF) << 15 | (uint32_t(y * 16) & 0x7FFF);
}
constexpr bool is_vertex_cell(uint32_t word) {
    return (word & 0x80000000) != 0;
}
constexpr uint32_t vertex_cell_x(uint32_t word) {
    return word >> 21 & 0x1FF;
}
constexpr uint32_t vertex_cell_y(uint32_t word) {
    return word >> 12 & 0x1FF;
}
constexpr uint32_t vertex_cell_handle(uint32_t word) {
    return word >> 7 & 0x1F;
}
constexpr uint32_t vertex_cell_cell(uint32_t word) {
    return word & 0x7F;
}

// Coprocessor commands: all 24 top bits set.
inline constexpr uint32_t CC_LIST_START = 0xFFFFFF00;
inline constexpr uint32_t CC_LIST_SWAP = 0xFFFFFF01;
inline constexpr uint32_t CC_PRINT_TEXT = 0xFFFFFF0C;       // position, font | options << 16, text
inline constexpr uint32_t CC_TOUCH_CALIBRATE = 0xFFFFFF15;  // the result word follows
inline constexpr uint32_t CC_FILL = 0xFFFFFF1B;             // address, byte value, count
inline constexpr uint32_t CC_COPY = 0xFFFFFF1D;             // destination, source, count
inline constexpr uint32_t CC_APPEND_LIST = 0xFFFFFF1E;      // address, count (a multiple of 4)
inline constexpr uint32_t CC_DECOMPRESS = 0xFFFFFF22;       // destination, then a zlib stream
inline constexpr uint32_t CC_PRINT_NUMBER = 0xFFFFFF2E;     // position, font | options, value
inline constexpr uint32_t OPT_SIGNED = 0x100, OPT_CENTER_X = 0x200, OPT_CENTER_Y = 0x400;
inline constexpr uint32_t FONT_26 = 26, FONT_28 = 28;  // built into the ROM

constexpr uint32_t position(int32_t x, int32_t y) {
    return (uint32_t(x) & 0xFFFF) | (uint32_t(y) & 0xFFFF) << 16;
}
constexpr uint32_t font_options(uint32_t font, uint32_t options) {
    return (font & 0xFFFF) | (options & 0xFFFF) << 16;
}

// The panel's raw sample of a screen pixel: a fixed, skewed map, halves rounded upward.
constexpr int32_t round_256ths(int32_t n) {
    return (n + 128) >= 0 ? (n + 128) / 256 : -((-(n + 128) + 255) / 256);
}
constexpr int32_t raw_x_of(int32_t x, int32_t y) {
    return round_256ths(497 * x + 15 * y) + 62;
}
constexpr int32_t raw_y_of(int32_t x, int32_t y) {
    return round_256ths(10 * x - 489 * y) + 590;
}

}  // namespace client
