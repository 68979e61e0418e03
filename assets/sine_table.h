// A quarter wave of sine in Q15: entry i = trunc(32767 * sin(i * pi / 256)), i = 0..129, the
// last a guard entry for interpolation.
#pragma once

#include <cstdint>

inline constexpr int SINE_TABLE_SIZE = 130;
extern const int16_t sine_table[SINE_TABLE_SIZE];
