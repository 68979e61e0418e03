#include "screens/gauges.h"

#include <algorithm>

#include "assets/digit_font.h"
#include "command/command_buffer.h"
#include "command/fifo.h"
#include "command/words.h"
#include "host/bus.h"
#include "host/platform_random.h"
#include "host/registers.h"
#include "screens/dial_geometry.h"
#include "screens/memory_plan.h"

namespace {

constexpr int32_t GAUGE_WIDTH = 240;  // pixels; gauge i starts at x = 240 * i
constexpr uint32_t SCREEN_GREY = 0x373737;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t YELLOW = 0xFFFF00;
constexpr uint32_t PALE_GREEN = 0xC8FFC8;

constexpr uint32_t FONT_DIGITS = 13;  // the digit font, and the bitmap handle its glyphs use
constexpr uint32_t FONT_MEDIUM = 26;  // built into the chip
constexpr uint32_t FONT_LARGE = 28;   // built into the chip

// Bytes of general memory cleared before the font is inflated over them.
constexpr uint32_t FONT_CLEAR_BYTES = 10240;
// The chip finds cell n of a handle at its address + n * 2,349, so the handle points where the cell
// of code 0 would lie: 144 - 32 * 2,349 in 20 bits, 4 bytes below the font's own glyph pointer.
// Every glyph is therefore drawn 8 pixels right of its cell, which the empty columns 46..53 of
// the artwork absorb.
constexpr uint32_t DIGIT_BITMAP_ADDR = 0x0EDAF0;
constexpr uint32_t FORMAT_4BPP = 2;
constexpr uint32_t GLYPH_STRIDE = 27;  // bytes per 54-pixel row
constexpr uint32_t GLYPH_WIDTH = 54;
constexpr uint32_t GLYPH_HEIGHT = 87;

// Radii in pixels around the dial centre.
constexpr int32_t TICK_INNER = 220;
constexpr int32_t MINOR_TICK_OUTER = 240;
constexpr int32_t MAJOR_TICK_OUTER = 250;
constexpr int32_t NUMBER_RADIUS = 260;
constexpr int32_t NEEDLE_BASE = 170;
constexpr int32_t NEEDLE_TIP = 235;
// Angle units between neighbouring base points of the needle's wedge (about 0.18 degree).
constexpr int32_t NEEDLE_SPREAD = 32;

constexpr int32_t THIN_LINE = 10;   // 1/16 pixel
constexpr int32_t THICK_LINE = 16;  // 1/16 pixel

// The angle of a dial position given in half-degrees from the scale's middle, d - 45 for dial
// unit d: 65,536 units to 720 half-degrees, truncated toward zero.
uint16_t dial_angle(int32_t half_degrees) {
    return uint16_t(half_degrees * 32768 / 360);
}

void put_vertex(int32_t radius, uint16_t angle) {
    int32_t x = 0, y = 0;
    dial_point(radius, angle, &x, &y);
    cmd_put(dl_vertex_fine(x, y));
}

// The scale changes colour at 60 (yellow) and 80 (red); a colour word goes out only where it
// changes.
void put_tick_colour(int32_t d) {
    if (d == 0) {
        cmd_put(dl_rgb(PALE_GREEN));
    } else if (d == 60) {
        cmd_put(dl_rgb(YELLOW));
    } else if (d == 80) {
        cmd_put(dl_rgb(RED));
    }
}

void put_face(int32_t origin_x, const char* label) {
    gauge_origin_x = origin_x;
    cmd_put(dl_clip_origin(origin_x + 10, 10));
    cmd_put(dl_clip_size(220, 160));
    cmd_put(dl_clear_buffers(7));
    cmd_put(dl_begin_prims(PRIM_LINES));
    cmd_put(dl_line_thickness(THIN_LINE));
    // Four minor ticks, 1 to 4 degrees past each major tick but the last.
    for (int32_t d = 0; d <= 80; d += 10) {
        put_tick_colour(d);
        for (int32_t k = 0; k < 4; ++k) {
            const uint16_t angle = dial_angle(d - 43 + 2 * k);
            put_vertex(TICK_INNER, angle);
            put_vertex(MINOR_TICK_OUTER, angle);
        }
    }
    cmd_put(dl_line_thickness(THICK_LINE));
    for (int32_t d = 0; d <= 90; d += 10) {
        put_tick_colour(d);
        const uint16_t angle = dial_angle(d - 45);
        put_vertex(TICK_INNER, angle);
        put_vertex(MAJOR_TICK_OUTER, angle);
    }
    cmd_put(dl_rgb(WHITE));
    for (int32_t d = 0; d <= 90; d += 10) {
        int32_t x = 0, y = 0;
        dial_point(NUMBER_RADIUS, dial_angle(d - 45), &x, &y);
        cmd_put(CC_PRINT_NUMBER);
        cmd_put(cc_position(x >> 4, y >> 4));  // whole pixels, rounded toward minus infinity
        cmd_put(cc_font_options(FONT_MEDIUM, OPT_CENTER_BOTH));
        cmd_put(uint32_t(d));
    }
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(origin_x + 480 / (2 * gauge_count), 120));
    cmd_put(cc_font_options(FONT_LARGE, OPT_CENTER_X));
    cmd_put_text(label);
}

void put_gauge(int32_t origin_x, int32_t value) {
    cmd_put(dl_clip_origin(origin_x + 10, 10));
    cmd_put(dl_clip_size(220, 120));
    cmd_put(dl_rgb(WHITE));
    cmd_put(dl_begin_prims(PRIM_LINES));
    cmd_put(dl_line_thickness(THIN_LINE));
    // A thin wedge of 11 lines from a spread base to one tip.
    const int32_t z = needle_angle(value);
    for (int32_t j = -5; j <= 5; ++j) {
        put_vertex(NEEDLE_BASE, uint16_t(z + NEEDLE_SPREAD * j));
        put_vertex(NEEDLE_TIP, uint16_t(z));
    }
    // The read-out box overlaps the face panel's lower 20 lines; clearing it paints it with the
    // clear colour the appended faces left in force, black.
    cmd_put(dl_clip_origin(origin_x + 10, 150));
    cmd_put(dl_clip_size(220, 97));
    cmd_put(dl_clear_buffers(7));
    cmd_put(dl_rgb(RED));
    // Whole part, ".", hundredths: each number printed as two digits with a leading zero.
    const int32_t whole = value / 100;
    cmd_put(CC_PRINT_NUMBER);
    cmd_put(cc_position(origin_x + 20, 160));
    cmd_put(cc_font_options(FONT_DIGITS, OPT_TWO_DIGITS));
    cmd_put(uint32_t(whole));
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(origin_x + 106, 160));
    cmd_put(cc_font_options(FONT_DIGITS, 0));
    cmd_put_text(".");
    cmd_put(CC_PRINT_NUMBER);
    cmd_put(cc_position(origin_x + 116, 160));
    cmd_put(cc_font_options(FONT_DIGITS, OPT_TWO_DIGITS));
    cmd_put(uint32_t(value - whole * 100));
}

}  // namespace

int32_t touch_gauge_value(uint32_t touch_position) {
    const uint16_t raw_x = uint16_t(touch_position >> 16);
    if (raw_x == 0x8000) {
        return 0;
    }
    const int32_t q = int32_t(int16_t(raw_x)) * 899 / 480;
    // Left of x = 0 (the edge of a calibrated panel) the value would go negative and the
    // read-out would print a negative remainder: hold it at 0.
    return std::max(std::min(q, 899) * 10, 0);
}

int32_t ease_toward(int32_t eased, int32_t target) {
    return eased + (target - eased) / 16;
}

int32_t step_random_gauge(RandomGauge* gauge) {
    gauge->eased = ease_toward(gauge->eased, gauge->target);
    if (random_next() % 60 == 0) {
        gauge->target = random_next() % 9000;
    }
    return gauge->eased;
}

int32_t needle_angle(int32_t value) {
    return ((value & 0xFFFF) - 4500) * 32768 / 36000;
}

uint32_t load_gauges_screen() {
    // A list that is started and never shown holds the fill; the next CC_LIST_START replaces it.
    cmd_put(CC_LIST_START);
    cmd_put(CC_FILL);
    cmd_put(DIGIT_FONT_ADDR);
    cmd_put(0);
    cmd_put(FONT_CLEAR_BYTES);
    gauge_count = 2;
    cmd_flush();

    fifo_write_word(bus_ctx, CC_DECOMPRESS);
    fifo_write_word(bus_ctx, DIGIT_FONT_ADDR);
    fifo_write_block(bus_ctx, digit_font_compressed, digit_font_compressed_size);

    cmd_put(CC_LIST_START);
    cmd_put(CC_BIND_FONT);
    cmd_put(FONT_DIGITS);
    cmd_put(DIGIT_FONT_ADDR);
    cmd_put(dl_use_bitmap(FONT_DIGITS));
    cmd_put(dl_bitmap_addr(DIGIT_BITMAP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, GLYPH_STRIDE, GLYPH_HEIGHT));
    cmd_put(dl_bitmap_draw_size(false, false, false, GLYPH_WIDTH, GLYPH_HEIGHT));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();

    // The faces are built once, never shown by themselves, and captured.
    cmd_put(CC_LIST_START);
    cmd_put(dl_clear_rgb(SCREEN_GREY));
    cmd_put(dl_clear_buffers(7));
    cmd_put(dl_clear_rgb(BLACK));
    put_face(0, "X Position");
    put_face(GAUGE_WIDTH, "Random");
    cmd_flush();

    // The flush has waited for the coprocessor, so the list is complete. The copy is not waited
    // for: the first frame's commands follow it in the FIFO.
    const uint32_t face_list_size = bus_read16(bus_ctx, REG_LIST_FILL);
    fifo_write_word(bus_ctx, CC_COPY);
    fifo_write_word(bus_ctx, SAVED_LIST_ADDR);
    fifo_write_word(bus_ctx, MEM_DISPLAY_LIST);
    fifo_write_word(bus_ctx, face_list_size);
    return face_list_size;
}

void run_gauges_frame(RandomGauge* random_gauge, uint32_t face_list_size) {
    cmd_put(CC_LIST_START);
    cmd_put(CC_APPEND_LIST);
    cmd_put(SAVED_LIST_ADDR);
    cmd_put(face_list_size);
    gauge_origin_x = 0;
    put_gauge(0, touch_gauge_value(bus_read32(bus_ctx, REG_TOUCH_POSITION)));
    gauge_origin_x = GAUGE_WIDTH;
    put_gauge(GAUGE_WIDTH, step_random_gauge(random_gauge));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();
}

void run_gauges() {
    const uint32_t face_list_size = load_gauges_screen();
    RandomGauge random_gauge = RANDOM_GAUGE_START;
    for (;;) {
        run_gauges_frame(&random_gauge, face_list_size);
    }
}
