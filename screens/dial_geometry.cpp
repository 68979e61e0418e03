#include "screens/dial_geometry.h"

#include <cassert>

#include "assets/sine_table.h"

uint8_t gauge_count = 0;
int32_t gauge_origin_x = 0;

namespace {

constexpr int32_t SCREEN_WIDTH = 480;
// The dial centres sit 28 pixels below the 272-line screen, so only the top of each dial shows.
constexpr int32_t DIAL_CENTRE_Y_FINE = 300 * 16;

}  // namespace

int32_t sine_q15(uint16_t angle) {
    if (angle & 0x8000) {
        return -sine_q15(uint16_t(angle & 0x7FFF));
    }
    const uint32_t b = (angle & 0x4000) ? 0x8000u - angle : angle;
    const uint32_t i = b >> 7;
    const int32_t f = int32_t(b & 0x7F);
    // The table rises over the whole quarter wave, so the shift rounds the interpolated part
    // down; at b = 0x4000 the guard entry is read with weight 0.
    const int32_t base = sine_table[i];
    return base + (((sine_table[i + 1] - base) * f) >> 7);
}

void dial_point(int32_t radius, uint16_t angle, int32_t* x_out, int32_t* y_out) {
    const int32_t s = int16_t(sine_q15(angle));
    const int32_t c = int16_t(sine_q15(uint16_t(angle + 0x4000)));
    assert(gauge_count >= 1);
    const int32_t half = SCREEN_WIDTH / (2 * gauge_count);
    // Q15 times pixels shifted by 11 is 1/16 pixel; the arithmetic shift rounds toward minus
    // infinity, so offsets left of and above the centre come out one unit larger.
    *x_out = (half + gauge_origin_x) * 16 + ((s * radius) >> 11);
    *y_out = DIAL_CENTRE_Y_FINE - ((c * radius) >> 11);
}
