// Where the screens keep things in the chip's general memory.
#pragma once

#include <cstdint>

inline constexpr uint32_t DIGIT_FONT_ADDR = 0;       // the digit font, 75,316 bytes
inline constexpr uint32_t SAVED_LIST_ADDR = 100000;  // a saved display list every frame appends
inline constexpr uint32_t ICON_STRIP_ADDR = 256000;  // the icon strip, 2,560 bytes
