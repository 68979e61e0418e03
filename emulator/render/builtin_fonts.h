// The chip's built-in fonts, which live in ROM with a metric block each (the same 148-byte layout
// as a font a program loads) and are preset on the bitmap handle of their font number.
#pragma once

#include <cstdint>
#include <span>

#include "core/chip_memory.h"

namespace novixemu {

struct BuiltinFont {
    uint32_t font;                  // font number, also the bitmap handle it is preset on
    uint32_t metric_block_address;  // chip address of the metric block in ROM
};

// Writes every built-in font's metric block and glyphs into ROM.
void install_builtin_fonts(ChipMemory& memory);

// The built-in fonts, in ascending font number.
std::span<const BuiltinFont> builtin_fonts();

}  // namespace novixemu
