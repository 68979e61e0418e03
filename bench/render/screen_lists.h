// The display lists of the program's two busiest screens, built as the coprocessor builds them:
// the words the program sends, with its texts and numbers expanded by layout_text and
// layout_number in the built-in fonts and in a synthetic digit font of the real font's layout.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/chip_memory.h"

namespace render_bench {

// Writes the synthetic digit font (metric block at 0, 54 x 87 cells at 4 bits per pixel, codes
// 32..63) and the icon strip's five 32 x 32 cells at 256000, and returns the list that defines
// bitmap handles 13 and 14 as the program does.
std::vector<uint32_t> prepare_memory(novixemu::ChipMemory& memory);

// The gauges screen: both dial faces, needles at `values` (hundredths, 0..9000) and read-outs.
std::vector<uint32_t> gauges_list(const novixemu::ChipMemory& memory, int32_t value0,
                                  int32_t value1);

// The title screen without the logo under it: the translucent sheet, four lines of text, the
// button and its play symbol.
std::vector<uint32_t> title_list(const novixemu::ChipMemory& memory);

// A grid of white discs of radius radius_16ths / 16 pixels over a black panel, each at another
// sub-pixel offset and none touching another, for the cost of a covered pixel.
std::vector<uint32_t> discs_list(int32_t radius_16ths);

// The clear that discs_list starts with, alone.
std::vector<uint32_t> clear_list();

}  // namespace render_bench
