// Integer polar geometry of the gauges' dials.
//
// Angles are unsigned 16-bit, 65,536 to the turn, 0 straight up, growing clockwise on screen.
// Sines are Q15 (32,767 stands for 1.0). Dial points are fine screen coordinates in 1/16 pixel.
#pragma once

#include <cstdint>

extern uint8_t gauge_count;     // gauges sharing the 480-pixel width; at least 1 for dial_point
extern int32_t gauge_origin_x;  // left edge in pixels of the gauge being drawn

// Q15 sine of `angle` from the quarter-wave table with linear interpolation.
int32_t sine_q15(uint16_t angle);

// The x in pixels of the current gauge's dial centre: the middle of its share of the width.
int32_t dial_centre_x();

// The point at `radius` pixels and `angle` around the current gauge's dial centre, in 1/16 pixel.
void dial_point(int32_t radius, uint16_t angle, int32_t* x_out, int32_t* y_out);
