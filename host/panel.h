// The panel the program drives: 480 x 272 pixels, programmed by chip_start. Screens lay out in
// these pixels; fine vertices count sixteenths of them.
#pragma once

#include <cstdint>

inline constexpr int32_t PANEL_WIDTH = 480;
inline constexpr int32_t PANEL_HEIGHT = 272;
