#include "screens/gauges.h"

#include <algorithm>

#include "assets/digit_font.h"
#include "command/command_buffer.h"
#include "command/fifo.h"
#include "command/words.h"
#include "host/bus.h"
#include "host/panel.h"
#include "host/platform_random.h"
#include "host/registers.h"
#include "screens/chip_resources.h"
#include "screens/dial_geometry.h"
#include "screens/memory_plan.h"

namespace {

constexpr uint8_t GAUGES = 2;
constexpr int32_t GAUGE_WIDTH = 240;  // pixels; gauge i's column starts at x = 240 * i

// Boxes in pixels, relative to the gauge's column: the face's black panel, the part of it the
// needle may cover, and the read-out's box, which overlaps the panel's lower 20 lines.
constexpr int32_t PANEL_INSET = 10;
constexpr int32_t BOX_WIDTH = 220;
constexpr int32_t FACE_HEIGHT = 160;
constexpr int32_t NEEDLE_HEIGHT = 120;
constexpr int32_t READ_OUT_TOP = 150;
constexpr int32_t READ_OUT_HEIGHT = 97;
constexpr int32_t LABEL_TOP = 120;
// The read-out's three prints: whole part, ".", hundredths.
constexpr int32_t READ_OUT_Y = 160;
constexpr int32_t WHOLE_X = 20;
constexpr int32_t POINT_X = 106;
constexpr int32_t HUNDREDTHS_X = 116;

// Radii in pixels around the dial centre.
constexpr int32_t TICK_INNER = 220;
constexpr int32_t MINOR_TICK_OUTER = 240;
constexpr int32_t MAJOR_TICK_OUTER = 250;
constexpr int32_t NUMBER_RADIUS = 260;
constexpr int32_t NEEDLE_BASE = 170;
constexpr int32_t NEEDLE_TIP = 235;
// The needle's wedge: lines either side of the middle one, and the angle units between
// neighbouring base points (about 0.18 degree).
constexpr int32_t NEEDLE_HALF_LINES = 5;
constexpr int32_t NEEDLE_SPREAD = 32;

constexpr uint32_t THIN_LINE = 10;   // pen radius in 1/16 pixel
constexpr uint32_t THICK_LINE = 16;  // 1/16 pixel

// The scale runs over dial units 0..90, a major tick and a number every 10, the colour changing
// at 60 and 80.
constexpr int32_t SCALE_TOP = 90;
constexpr int32_t SCALE_MIDDLE = 45;
constexpr int32_t MAJOR_STEP = 10;
constexpr int32_t MINOR_TICKS = 4;  // a degree apart, from one degree past each major tick
constexpr int32_t YELLOW_FROM = 60;
constexpr int32_t RED_FROM = 80;
constexpr int32_t DIAL_UNITS_PER_DEGREE = 2;
// A half turn is 32,768 angle units and 360 dial units.
constexpr int32_t HALF_TURN = 32768;
constexpr int32_t HALF_TURN_DIAL_UNITS = 360;
constexpr int32_t HUNDREDTHS = 100;  // a gauge value counts hundredths of a dial unit

// Touch x over the panel's width maps to 0..89.9 dial units, in tenths.
constexpr int32_t TOUCH_SCALE_TENTHS = 899;
constexpr uint16_t NO_TOUCH = 0x8000;  // the x field with nothing on the panel

// The random gauge draws a new target one frame in 60, anywhere on 0.00..89.99, and moves a
// sixteenth of the remaining way a frame.
constexpr int NEW_TARGET_ONE_IN = 60;
constexpr int TARGET_RANGE = 9000;
constexpr int32_t EASING_DIVISOR = 16;

// Bytes of general memory cleared before the font is inflated over them.
constexpr uint32_t FONT_CLEAR_BYTES = 10240;
// The chip finds cell n of a handle at its address + n * 2,349, so the handle points where the cell
// of code 0 would lie: 144 - 32 * 2,349 in 20 bits, 4 bytes below the font's own glyph pointer.
// Every glyph is therefore drawn 8 pixels right of its cell, which the empty columns 46..53 of
// the artwork absorb.
constexpr uint32_t DIGIT_BITMAP_ADDR = 0x0EDAF0;
constexpr uint32_t GLYPH_STRIDE = 27;  // bytes per 54-pixel row
constexpr uint32_t GLYPH_WIDTH = 54;
constexpr uint32_t GLYPH_HEIGHT = 87;

// The angle of a dial position given in dial units from the scale's middle, d - 45 for dial
// unit d, truncated toward zero.
uint16_t dial_angle(int32_t units_from_middle) {
    return uint16_t(units_from_middle * HALF_TURN / HALF_TURN_DIAL_UNITS);
}

void put_vertex(int32_t radius, uint16_t angle) {
    int32_t x = 0, y = 0;
    dial_point(radius, angle, &x, &y);
    cmd_put(dl_vertex_fine(x, y));
}

// A colour word goes out only where the scale changes colour.
void put_tick_colour(int32_t d) {
    if (d == 0) {
        cmd_put(dl_rgb(PALE_GREEN));
    } else if (d == YELLOW_FROM) {
        cmd_put(dl_rgb(YELLOW));
    } else if (d == RED_FROM) {
        cmd_put(dl_rgb(RED));
    }
}

// The panel clip and the clear paint the face's black panel with the clear colour in force.
void put_face(int32_t origin_x, const char* label) {
    gauge_origin_x = origin_x;
    cmd_put(dl_clip_origin(origin_x + PANEL_INSET, PANEL_INSET));
    cmd_put(dl_clip_size(BOX_WIDTH, FACE_HEIGHT));
    cmd_put(dl_clear_buffers(CLEAR_ALL));
    cmd_put(dl_begin_prims(PRIM_LINES));
    cmd_put(dl_line_thickness(THIN_LINE));
    // The minor ticks lie 1 to 4 degrees past each major tick but the last.
    for (int32_t d = 0; d < SCALE_TOP; d += MAJOR_STEP) {
        put_tick_colour(d);
        for (int32_t k = 0; k < MINOR_TICKS; ++k) {
            const uint16_t angle = dial_angle(d - SCALE_MIDDLE + DIAL_UNITS_PER_DEGREE * (1 + k));
            put_vertex(TICK_INNER, angle);
            put_vertex(MINOR_TICK_OUTER, angle);
        }
    }
    cmd_put(dl_line_thickness(THICK_LINE));
    for (int32_t d = 0; d <= SCALE_TOP; d += MAJOR_STEP) {
        put_tick_colour(d);
        const uint16_t angle = dial_angle(d - SCALE_MIDDLE);
        put_vertex(TICK_INNER, angle);
        put_vertex(MAJOR_TICK_OUTER, angle);
    }
    cmd_put(dl_rgb(WHITE));
    for (int32_t d = 0; d <= SCALE_TOP; d += MAJOR_STEP) {
        int32_t x = 0, y = 0;
        dial_point(NUMBER_RADIUS, dial_angle(d - SCALE_MIDDLE), &x, &y);
        cmd_put(CC_PRINT_NUMBER);
        cmd_put(cc_position(whole_pixels(x), whole_pixels(y)));
        cmd_put(cc_font_options(FONT_MEDIUM, OPT_CENTER_BOTH));
        cmd_put(uint32_t(d));
    }
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(dial_centre_x(), LABEL_TOP));
    cmd_put(cc_font_options(FONT_LARGE, OPT_CENTER_X));
    cmd_put_text(label);
}

void put_gauge(int32_t origin_x, int32_t value) {
    cmd_put(dl_clip_origin(origin_x + PANEL_INSET, PANEL_INSET));
    cmd_put(dl_clip_size(BOX_WIDTH, NEEDLE_HEIGHT));
    cmd_put(dl_rgb(WHITE));
    cmd_put(dl_begin_prims(PRIM_LINES));
    cmd_put(dl_line_thickness(THIN_LINE));
    // A thin wedge of 11 lines from a spread base to one tip.
    const int32_t z = needle_angle(value);
    for (int32_t j = -NEEDLE_HALF_LINES; j <= NEEDLE_HALF_LINES; ++j) {
        put_vertex(NEEDLE_BASE, uint16_t(z + NEEDLE_SPREAD * j));
        put_vertex(NEEDLE_TIP, uint16_t(z));
    }
    // Clearing the read-out box paints it with the clear colour the appended faces left in
    // force, black, over the panel's lower lines.
    cmd_put(dl_clip_origin(origin_x + PANEL_INSET, READ_OUT_TOP));
    cmd_put(dl_clip_size(BOX_WIDTH, READ_OUT_HEIGHT));
    cmd_put(dl_clear_buffers(CLEAR_ALL));
    cmd_put(dl_rgb(RED));
    // Whole part, ".", hundredths: each number printed as two digits with a leading zero, so
    // that 45.05 reads "45", ".", "05".
    const int32_t whole = value / HUNDREDTHS;
    cmd_put(CC_PRINT_NUMBER);
    cmd_put(cc_position(origin_x + WHOLE_X, READ_OUT_Y));
    cmd_put(cc_font_options(FONT_DIGITS, OPT_TWO_DIGITS));
    cmd_put(uint32_t(whole));
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(origin_x + POINT_X, READ_OUT_Y));
    cmd_put(cc_font_options(FONT_DIGITS, 0));
    cmd_put_text(".");
    cmd_put(CC_PRINT_NUMBER);
    cmd_put(cc_position(origin_x + HUNDREDTHS_X, READ_OUT_Y));
    cmd_put(cc_font_options(FONT_DIGITS, OPT_TWO_DIGITS));
    cmd_put(uint32_t(value - whole * HUNDREDTHS));
}

}  // namespace

int32_t touch_gauge_value(uint32_t touch_position) {
    const uint16_t x_field = uint16_t(touch_position >> 16);
    if (x_field == NO_TOUCH) {
        return 0;
    }
    const int32_t tenths = int32_t(int16_t(x_field)) * TOUCH_SCALE_TENTHS / PANEL_WIDTH;
    // Left of x = 0 (the edge of a calibrated panel) the value would go negative and the
    // read-out would print a negative remainder: hold it at 0.
    return std::max(std::min(tenths, TOUCH_SCALE_TENTHS) * (HUNDREDTHS / 10), 0);
}

int32_t ease_toward(int32_t eased, int32_t target) {
    return eased + (target - eased) / EASING_DIVISOR;
}

int32_t step_random_gauge(RandomGauge* gauge) {
    gauge->eased = ease_toward(gauge->eased, gauge->target);
    if (random_next() % NEW_TARGET_ONE_IN == 0) {
        gauge->target = random_next() % TARGET_RANGE;
    }
    return gauge->eased;
}

int32_t needle_angle(int32_t value) {
    // Only the low 16 bits of a value count, as they would as an angle.
    const int32_t middle = SCALE_MIDDLE * HUNDREDTHS;
    return ((value & 0xFFFF) - middle) * HALF_TURN / (HALF_TURN_DIAL_UNITS * HUNDREDTHS);
}

uint32_t load_gauges_screen() {
    // A list that is started and never shown holds the fill; the next CC_LIST_START replaces it.
    cmd_put(CC_LIST_START);
    cmd_put(CC_FILL);
    cmd_put(DIGIT_FONT_ADDR);
    cmd_put(0);  // the byte value
    cmd_put(FONT_CLEAR_BYTES);
    gauge_count = GAUGES;
    cmd_flush();

    fifo_write_word(bus_ctx, CC_DECOMPRESS);
    fifo_write_word(bus_ctx, DIGIT_FONT_ADDR);
    fifo_write_block(bus_ctx, digit_font_compressed, digit_font_compressed_size);

    // The font's metric block is at its start; its glyphs are drawn through the handle of the
    // font's number, defined here as the glyph cells' shape.
    cmd_put(CC_LIST_START);
    cmd_put(CC_BIND_FONT);
    cmd_put(FONT_DIGITS);
    cmd_put(DIGIT_FONT_ADDR);
    cmd_put(dl_use_bitmap(HANDLE_DIGITS));
    cmd_put(dl_bitmap_addr(DIGIT_BITMAP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, GLYPH_STRIDE, GLYPH_HEIGHT));
    cmd_put(dl_bitmap_draw_size(false, false, false, GLYPH_WIDTH, GLYPH_HEIGHT));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();

    // The faces are built once, never shown by themselves, and captured. The first clear paints
    // the whole screen grey; each face's clear then paints its panel black.
    cmd_put(CC_LIST_START);
    cmd_put(dl_clear_rgb(DARK_GREY));
    cmd_put(dl_clear_buffers(CLEAR_ALL));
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
