#include "screens/dial_geometry.h"

#include <cassert>

#include "assets/sine_table.h"
#include "command/words.h"
#include "host/panel.h"

uint8_t gauge_count = 0;
int32_t gauge_origin_x = 0;

namespace {

constexpr uint16_t HALF_TURN = 0x8000;
constexpr uint16_t QUARTER_TURN = 0x4000;
// The table has an entry every 128 angle units; the low 7 bits interpolate between two.
constexpr uint32_t TABLE_STEP_BITS = 7;
constexpr uint32_t TABLE_STEP_MASK = (1u << TABLE_STEP_BITS) - 1;
// A Q15 sine times a radius in pixels, shifted right by 11, is the offset in 1/16 pixel.
constexpr uint32_t Q15_PIXELS_TO_FINE_SHIFT = 11;
// The dial centres sit 28 pixels below the 272-line screen, so only the top of each dial shows.
constexpr int32_t DIAL_CENTRE_Y = 300;

}  // namespace

int32_t sine_q15(uint16_t angle) {
    if (angle & HALF_TURN) {
        return -sine_q15(uint16_t(angle & ~HALF_TURN));
    }
    // The second quarter mirrors the first.
    const uint32_t b = (angle & QUARTER_TURN) ? uint32_t(HALF_TURN) - angle : angle;
    const uint32_t i = b >> TABLE_STEP_BITS;
    const int32_t f = int32_t(b & TABLE_STEP_MASK);
    // The table rises over the whole quarter wave, so the shift rounds the interpolated part
    // down; at b = 0x4000 the guard entry is read with weight 0.
    const int32_t base = sine_table[i];
    return base + (((sine_table[i + 1] - base) * f) >> TABLE_STEP_BITS);
}

int32_t dial_centre_x() {
    assert(gauge_count >= 1);
    return PANEL_WIDTH / (2 * gauge_count) + gauge_origin_x;
}

void dial_point(int32_t radius, uint16_t angle, int32_t* x_out, int32_t* y_out) {
    const int32_t s = int16_t(sine_q15(angle));
    const int32_t c = int16_t(sine_q15(uint16_t(angle + QUARTER_TURN)));
    // The arithmetic shift rounds toward minus infinity, so offsets left of and above the centre
    // come out one unit larger.
    *x_out = fine(dial_centre_x()) + ((s * radius) >> Q15_PIXELS_TO_FINE_SHIFT);
    *y_out = fine(DIAL_CENTRE_Y) - ((c * radius) >> Q15_PIXELS_TO_FINE_SHIFT);
}
