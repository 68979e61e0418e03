// A chip's memory with the built-in fonts installed, a display engine and a frame, plus the
// display-list words the tests draw with, built here from the chip's field layout by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "memory/chip_memory.h"
#include "render/builtin_fonts.h"
#include "render/renderer.h"

namespace render_test {

namespace dl {
constexpr uint32_t end() {
    return 0;
}
constexpr uint32_t bitmap_addr(uint32_t a) {
    // The mask keeps the low 20 bits, so an address wraps at 1 MiB: 0x100010 is sent as 0x10.
    return 0x01000000 | (a & 0xFFFFF);
}
constexpr uint32_t clear_rgb(uint32_t c) {
    return 0x02000000 | c;
}
constexpr uint32_t set_tag(uint32_t t) {
    return 0x03000000 | t;
}
constexpr uint32_t rgb(uint32_t c) {
    return 0x04000000 | c;
}
constexpr uint32_t use_bitmap(uint32_t h) {
    return 0x05000000 | h;
}
constexpr uint32_t cell(uint32_t c) {
    return 0x06000000 | c;
}
constexpr uint32_t shape(uint32_t format, uint32_t stride, uint32_t height) {
    // Shape(2, 16, 32) gives 0x07102020. Nothing is masked, so a height above 511 would run into
    // the stride, and a stride above 1023 into the format.
    return 0x07000000 | format << 19 | stride << 9 | height;
}
constexpr uint32_t draw_size(uint32_t w, uint32_t h, bool filter = false, bool wrap_x = false,
                             bool wrap_y = false) {
    // Sizes keep 9 bits, so 512 is sent as 0, which the engine reads as 512.
    return 0x08000000 | uint32_t(filter) << 20 | uint32_t(wrap_x) << 19 | uint32_t(wrap_y) << 18 |
           (w & 0x1FF) << 9 | (h & 0x1FF);
}
constexpr uint32_t point_radius(uint32_t r16) {
    // Radii are in 1/16 pixel: 320 is 20 pixels.
    return 0x0D000000 | r16;
}
constexpr uint32_t line_thickness(uint32_t r16) {
    return 0x0E000000 | r16;
}
constexpr uint32_t alpha(uint32_t a) {
    return 0x10000000 | a;
}
constexpr uint32_t clear_tag(uint32_t t) {
    return 0x12000000 | t;
}
constexpr uint32_t tag_mask(bool on) {
    return 0x14000000 | uint32_t(on);
}
constexpr uint32_t xform(int which, int32_t value) {
    // `which` runs from 0 to 5, giving opcodes 0x15 to 0x1A. The mask stops a negative value's
    // sign bits from overwriting the opcode: xform(0, -256) is 0x15FFFF00.
    return uint32_t(0x15 + which) << 24 | (uint32_t(value) & 0xFFFFFF);
}
constexpr uint32_t clip_origin(uint32_t x, uint32_t y) {
    return 0x1B000000 | x << 9 | y;
}
// Each size has 10 bits, one more than the 9 of the origin's y, so a clip may be given larger than
// the panel.
constexpr uint32_t clip_size(uint32_t w, uint32_t h) {
    return 0x1C000000 | w << 10 | h;
}
constexpr uint32_t begin(uint32_t kind) {
    return 0x1F000000 | kind;
}
constexpr uint32_t push() {
    return 0x22000000;
}
constexpr uint32_t pop() {
    return 0x23000000;
}
constexpr uint32_t clear(uint32_t mask = 7) {
    return 0x26000000 | mask;
}
// Coordinates are 15-bit two's complement in 1/16 pixel: -64, four pixels left of the panel,
// becomes 0x7FC0. Without the mask a negative y would overwrite x.
constexpr uint32_t fine(int32_t x16, int32_t y16) {
    return 0x40000000 | (uint32_t(x16) & 0x7FFF) << 15 | (uint32_t(y16) & 0x7FFF);
}
// Whole-pixel and unsigned: x and y up to 511, handle up to 31, cell up to 127. Negative or
// fractional positions need fine(), which takes its handle and cell from use_bitmap() and cell().
constexpr uint32_t vertex(uint32_t x, uint32_t y, uint32_t handle, uint32_t c) {
    return 0x80000000 | x << 21 | y << 12 | handle << 7 | c;
}
constexpr uint32_t BITMAPS = 1, POINTS = 2, LINES = 3, LINE_STRIP = 4, EDGE_ABOVE = 7,
                   RECTANGLES = 9;
}  // namespace dl

class RenderFixture : public testing::Test {
  protected:
    void SetUp() override {
        novixemu::install_builtin_fonts(*memory);
        renderer.reset();
    }
    // The renderer is reset in SetUp, not here, so bitmap handles set by one list still hold for
    // the next list in the same test.
    void render(const std::vector<uint32_t>& list) { renderer.render_frame(list, *memory, *frame); }
    // Coordinates are not checked: x = 480 would read the first pixel of the next row.
    uint32_t pixel(int x, int y) const { return frame->rgb[size_t(y * novixemu::PANEL_WIDTH + x)]; }
    uint8_t tag(int x, int y) const { return frame->tag[size_t(y * novixemu::PANEL_WIDTH + x)]; }
    void poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            memory->set_graphics_byte(address++, b);
    }

    std::unique_ptr<novixemu::ChipMemory> memory = std::make_unique<novixemu::ChipMemory>();
    novixemu::Renderer renderer;
    std::unique_ptr<novixemu::Frame> frame = std::make_unique<novixemu::Frame>();
};

}  // namespace render_test
