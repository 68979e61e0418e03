// The built-in fonts as a program sees them: each font's metric block read back from the ROM
// image the emulator installs, so the headers and the reference carry the same numbers as the
// chip.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/builtin_fonts.h"

namespace chip_reference {

struct FontMetrics {
    novixemu::BuiltinFont font;
    std::array<uint8_t, 128> widths;  // advance in pixels of codes 0..127, from the metric block
};

std::vector<FontMetrics> builtin_font_metrics();

}  // namespace chip_reference
