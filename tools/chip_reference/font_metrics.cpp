/*
 * Installs the built-in fonts into a temporary chip memory, then reads each font's widths back out
 * of it.
 */
#include "font_metrics.h"

#include <memory>

#include "memory/chip_memory.h"

namespace chip_reference {

std::vector<FontMetrics> builtin_font_metrics() {
    auto memory = std::make_unique<novixemu::ChipMemory>();
    novixemu::install_builtin_fonts(*memory);
    std::vector<FontMetrics> fonts;
    for (const novixemu::BuiltinFont& f : novixemu::builtin_fonts()) {
        FontMetrics m{f, {}};
        // The widths open the metric block, so a code is its own byte offset.
        for (uint32_t code = 0; code < m.widths.size(); ++code)
            m.widths[code] = memory->graphics_byte(f.metric_block_address + code);
        fonts.push_back(m);
    }
    return fonts;
}

}  // namespace chip_reference
