/*
 * Builds display lists as plain vectors of words, and fills the graphics memory they draw from.
 * Call prepare_memory first: it writes the fonts and icon cells and returns the list defining the
 * bitmap handles, which an engine must run before the screens' lists. The list builders then only
 * read that memory, for text layout. Words act in order on a running graphics state, so a colour,
 * clip or thickness holds for later vertices until replaced, and several helpers rely on state an
 * earlier one left. Each returned list ends with DL_WORD_LIST_END.
 */
#include "screen_lists.h"

#include <cmath>
#include <numbers>

#include "core/text_layout.h"
#include "render/builtin_fonts.h"
#include "render/display_list_words.h"
#include "render/fixed_point.h"
#include "render/graphics_state.h"

namespace render_bench {

namespace {

using namespace novixemu;

// Also the bitmap handle that prepare_memory's list defines for these cells, so the two numbers
// must change together.
constexpr uint32_t DIGIT_FONT = 13;
// Two pixels share a byte, so a 54-pixel row takes 27 bytes and a cell 2349.
constexpr uint32_t DIGIT_CELL_BYTES = 27 * 87;

// Zero for an unlisted font is also the address of the digit font's metric block, so a caller
// can't tell the two apart.
uint32_t font_block(uint32_t font) {
    for (const BuiltinFont& f : builtin_fonts()) {
        if (f.font == font)
            return f.metric_block_address;
    }
    return 0;
}

// A dial point in 1/16 pixel: angle in 1/65536 turn clockwise from straight up, radius in pixels,
// around (gx + 120, 300).
FinePoint dial_point(int gx, int radius, int angle) {
    // Floor is taken before the subtraction for y, so x rounds left and y rounds down the screen.
    // Angle 0 at radius 220 gives y = 4800 - 3520 = 1280 sixteenths, which is pixel row 80.
    const double a = angle * 2 * std::numbers::pi / 65536.0;
    return {int32_t((120 + gx) * 16 + std::floor(std::sin(a) * radius * 16)),
            int32_t(4800 - std::floor(std::cos(a) * radius * 16))};
}

void vertex(std::vector<uint32_t>& list, FinePoint p) {
    list.push_back(dl_vertex_fine_word(p.x_16ths, p.y_16ths));
}

// Emits a word only where a colour band starts; the values between inherit it. Callers must
// therefore step d upwards from 0, and call this between the vertex pairs of two lines.
void tick_colour(std::vector<uint32_t>& list, int d) {
    if (d == 0)
        list.push_back(dl_word(DL_RGB, 0xC8FFC8));
    if (d == 60)
        list.push_back(dl_word(DL_RGB, 0xFFFF00));
    if (d == 80)
        list.push_back(dl_word(DL_RGB, 0xFF0000));
}

// Leaves the clear colour black, which gauges_list relies on when it clears the read-outs, and the
// clip on the right-hand gauge. It adds no end word, since the caller goes on appending.
void face(const ChipMemory& memory, std::vector<uint32_t>& list) {
    list.push_back(dl_word(DL_CLEAR_RGB, 0x373737));
    list.push_back(dl_word(DL_CLEAR_BUFFERS, 7));
    list.push_back(dl_word(DL_CLEAR_RGB, 0));
    for (int gx : {0, 240}) {
        // The origin packs x above 9 bits of y, while the size below packs its width above 10 bits
        // of height; the shifts are not interchangeable.
        list.push_back(dl_word(DL_CLIP_ORIGIN, uint32_t((gx + 10) << 9 | 10)));
        list.push_back(dl_word(DL_CLIP_SIZE, 220 << 10 | 160));
        list.push_back(dl_word(DL_CLEAR_BUFFERS, 7));
        list.push_back(dl_begin_prims_word(PRIM_LINES));
        list.push_back(dl_word(DL_LINE_THICKNESS, 10));
        for (int d = 0; d < 90; d += 10) {
            tick_colour(list, d);
            for (int k = 0; k < 4; ++k) {
                // Ninety dial units span an eighth of a turn, so 32768 / 360 is the angle of one
                // unit. The offsets -43 to -37 put the four fine ticks at d + 2, 4, 6 and 8,
                // between the thicker ones at the tens.
                const int angle = (d - 43 + 2 * k) * 32768 / 360;
                vertex(list, dial_point(gx, 220, angle));
                vertex(list, dial_point(gx, 240, angle));
            }
        }
        list.push_back(dl_word(DL_LINE_THICKNESS, 16));
        for (int d = 0; d <= 90; d += 10) {
            tick_colour(list, d);
            const int angle = (d - 45) * 32768 / 360;
            vertex(list, dial_point(gx, 220, angle));
            vertex(list, dial_point(gx, 250, angle));
        }
        list.push_back(dl_word(DL_RGB, 0xFFFFFF));
        for (int d = 0; d <= 90; d += 10) {
            const FinePoint p = dial_point(gx, 260, (d - 45) * 32768 / 360);
            layout_number(memory,
                          {26, font_block(26), int16_t(p.x_16ths >> 4), int16_t(p.y_16ths >> 4),
                           OPT_CENTER_X | OPT_CENTER_Y},
                          d, list);
        }
        layout_text(memory, {28, font_block(28), int16_t(gx + 120), 120, OPT_CENTER_X},
                    gx == 0 ? "X Position" : "Random", list);
    }
}

}  // namespace

std::vector<uint32_t> prepare_memory(ChipMemory& memory) {
    install_builtin_fonts(memory);
    // Digit font: widths 46 for the digits, 16 for '.', 32 elsewhere; cells of segment blocks.
    for (uint32_t c = 0; c < 128; ++c)
        memory.set_graphics_byte(c, 32);
    for (uint32_t c = '0'; c <= '9'; ++c)
        memory.set_graphics_byte(c, 46);
    memory.set_graphics_byte('.', 16);
    // The last field is 148 - 32 * 2349 = -75020 in two's complement: where a cell for code 0
    // would start. Adding code * 2349 then reaches the right cell without subtracting 32; for '0'
    // that is 37732.
    const uint32_t fields[] = {2, 27, 54, 87, 0xFFFEDAF4};
    for (uint32_t i = 0; i < 5; ++i) {
        for (uint32_t b = 0; b < 4; ++b) {
            memory.set_graphics_byte(128 + i * 4 + b, uint8_t(fields[i] >> (8 * b)));
        }
    }
    // Seven segments a..g per digit as bits; '.' a small block.
    const uint8_t segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Fills a half-open rectangle, its border at 8 and its inside at 15. Where strokes overlap,
    // the later one replaces the earlier. Pixels outside the strokes are not written, so they keep
    // what the memory held.
    auto ink = [&](uint32_t code, int x0, int y0, int x1, int y1) {
        const uint32_t cell = 148 + (code - 32) * DIGIT_CELL_BYTES;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t a = cell + uint32_t(y * 27 + x / 2);
                const bool edge = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1;
                const uint8_t v = edge ? 8 : 15;
                // Even x is the high nibble and odd x the low one, so the neighbouring pixel's
                // half must be read back and kept.
                const uint8_t old = memory.graphics_byte(a);
                memory.set_graphics_byte(a,
                                         uint8_t(x % 2 ? (old & 0xF0) | v : (old & 0x0F) | v << 4));
            }
        }
    };
    for (int digit = 0; digit < 10; ++digit) {
        const uint32_t code = uint32_t('0' + digit);
        const uint8_t s = segments[digit];
        if (s & 0x01)
            ink(code, 10, 17, 40, 23);
        if (s & 0x02)
            ink(code, 38, 20, 45, 45);
        if (s & 0x04)
            ink(code, 38, 48, 45, 73);
        if (s & 0x08)
            ink(code, 10, 67, 40, 73);
        if (s & 0x10)
            ink(code, 4, 48, 11, 73);
        if (s & 0x20)
            ink(code, 4, 20, 11, 45);
        if (s & 0x40)
            ink(code, 10, 42, 40, 48);
    }
    ink('.', 3, 65, 13, 73);
    // Icon strip: five 32 x 32 cells; cell 4 a play triangle.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The 31 centres the shape between rows 15 and 16. Column 8 covers rows 6 to 25 and
            // column 25 just rows 15 and 16, so it points right.
            const bool inside = x >= 8 && x < 26 && std::abs(2 * y - 31) * 18 <= (26 - x) * 20;
            const uint32_t a = 256000 + 4 * 512 + uint32_t(y * 16 + x / 2);
            const uint8_t v = inside ? 15 : 0;
            const uint8_t old = memory.graphics_byte(a);
            memory.set_graphics_byte(a, uint8_t(x % 2 ? (old & 0xF0) | v : (old & 0x0F) | v << 4));
        }
    }
    return {dl_use_bitmap_word(14),
            dl_word(DL_BITMAP_ADDR, 256000),
            dl_word(DL_BITMAP_SHAPE, 0x102020),
            dl_word(DL_BITMAP_DRAW_SIZE, 0x004020),
            dl_use_bitmap_word(13),
            dl_word(DL_BITMAP_ADDR, 0xEDAF0),
            dl_word(DL_BITMAP_SHAPE, 0x103657),
            dl_word(DL_BITMAP_DRAW_SIZE, 0x006C57),
            DL_WORD_LIST_END};
}

std::vector<uint32_t> gauges_list(const ChipMemory& memory, int32_t value0, int32_t value1) {
    std::vector<uint32_t> list;
    face(memory, list);
    for (int gauge = 0; gauge < 2; ++gauge) {
        const int gx = 240 * gauge;
        const int32_t v = gauge == 0 ? value0 : value1;
        list.push_back(dl_word(DL_CLIP_ORIGIN, uint32_t((gx + 10) << 9 | 10)));
        list.push_back(dl_word(DL_CLIP_SIZE, 220 << 10 | 120));
        list.push_back(dl_word(DL_RGB, 0xFFFFFF));
        list.push_back(dl_begin_prims_word(PRIM_LINES));
        list.push_back(dl_word(DL_LINE_THICKNESS, 10));
        // The same scale as the face, in hundredths: 9000 gives 4096, the angle of the 90 tick,
        // and 4490 gives -9. The product must fit 32 bits, which the range 0 to 9000 does easily.
        const int z = (v - 4500) * 32768 / 36000;
        // Eleven lines fan out at radius 170 and meet at one tip at radius 235. Their feet lie
        // about half a pixel apart, so together they fill a tapering needle. The clip ends at row
        // 130, which cuts the feet level when the needle leans.
        for (int j = -5; j <= 5; ++j) {
            vertex(list, dial_point(gx, 170, z + 32 * j));
            vertex(list, dial_point(gx, 235, z));
        }
        // Rows 150 to 246 end exactly with the 87-row digits placed at 160.
        list.push_back(dl_word(DL_CLIP_ORIGIN, uint32_t((gx + 10) << 9 | 150)));
        list.push_back(dl_word(DL_CLIP_SIZE, 220 << 10 | 97));
        list.push_back(dl_word(DL_CLEAR_BUFFERS, 7));
        list.push_back(dl_word(DL_RGB, 0xFF0000));
        layout_number(memory, {DIGIT_FONT, 0, int16_t(gx + 20), 160, 2}, v / 100, list);
        layout_text(memory, {DIGIT_FONT, 0, int16_t(gx + 106), 160, 0}, ".", list);
        layout_number(memory, {DIGIT_FONT, 0, int16_t(gx + 116), 160, 2}, v % 100, list);
    }
    list.push_back(DL_WORD_LIST_END);
    return list;
}

std::vector<uint32_t> title_list(const ChipMemory& memory) {
    std::vector<uint32_t> list = {dl_word(DL_CLEAR_RGB, 0x102040), dl_word(DL_CLEAR_BUFFERS, 7)};
    // The push and pop keep the sheet's colour and alpha from the text. Black is set after the
    // pop, because the pop would undo it.
    const uint32_t sheet[] = {dl_word(DL_PUSH_STATE, 0),
                              dl_word(DL_RGB, 0xDBB496),
                              dl_word(DL_ALPHA, 220),
                              dl_begin_prims_word(PRIM_EDGE_ABOVE),
                              0x40001100,
                              0x4F001100,
                              dl_word(DL_ALPHA, 255),
                              dl_word(DL_POP_STATE, 0),
                              dl_word(DL_RGB, 0)};
    list.insert(list.end(), std::begin(sheet), std::end(sheet));
    const uint16_t both = OPT_CENTER_X | OPT_CENTER_Y;
    layout_text(memory, {28, font_block(28), 240, 20, both}, "Veltra Gauges Application", list);
    layout_text(memory, {26, font_block(26), 240, 60, both},
                "APP to demonstrate interactive Gauges,", list);
    layout_text(memory, {26, font_block(26), 240, 90, both}, "using Lines & custom Font.", list);
    layout_text(memory, {26, font_block(26), 240, 242, both}, "Click to play", list);
    // The tag is set before the disc's vertex so that the disc's pixels carry it, and it stays set
    // for the symbol drawn over them.
    const uint32_t button[] = {dl_word(DL_RGB, 0xFFFFFF),
                               dl_begin_prims_word(PRIM_POINTS),
                               dl_word(DL_POINT_RADIUS, 320),
                               dl_word(DL_SET_TAG, 0x50),
                               0x47800D40,
                               dl_word(DL_RGB, 0xB42323),
                               dl_begin_prims_word(PRIM_BITMAPS),
                               0x9C4C5704,
                               DL_WORD_LIST_END};
    list.insert(list.end(), std::begin(button), std::end(button));
    return list;
}

std::vector<uint32_t> clear_list() {
    return {dl_word(DL_CLEAR_RGB, 0), dl_word(DL_CLEAR_BUFFERS, 7), DL_WORD_LIST_END};
}

std::vector<uint32_t> discs_list(int32_t radius_16ths) {
    std::vector<uint32_t> list = clear_list();
    // Drops the end word, which would stop the list before the discs. Sharing clear_list keeps the
    // clear identical, as print_ratios subtracts its time from the discs'. No colour is set, so
    // the discs take the initial white.
    list.pop_back();
    list.push_back(dl_begin_prims_word(PRIM_POINTS));
    list.push_back(dl_word(DL_POINT_RADIUS, uint32_t(radius_16ths)));
    // Centres a diameter and three pixels apart, inside the panel; the offsets step through the
    // sixteenths of a pixel in both directions.
    const int32_t pitch = 2 * radius_16ths + 3 * FINE_PER_PIXEL;
    int k = 0;
    for (int32_t y = pitch / 2; y + pitch / 2 <= PANEL_HEIGHT * FINE_PER_PIXEL; y += pitch) {
        for (int32_t x = pitch / 2; x + pitch / 2 <= PANEL_WIDTH * FINE_PER_PIXEL; x += pitch) {
            // Offsets run from -8 to 7, and 7 is odd, so y also visits all sixteen steps; k = 3
            // gives -5 and -3. Neighbours close up by at most 15 of the 48 sixteenths between
            // them, so they stay apart.
            vertex(list, {x + k % 16 - 8, y + k * 7 % 16 - 8});
            ++k;
        }
    }
    list.push_back(DL_WORD_LIST_END);
    return list;
}

}  // namespace render_bench
