#include "core/unknown_list_words.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/statistics.h"
#include "core/trace.h"
#include "render/display_list_table.h"

namespace novixemu {

void UnknownListWords::check(std::span<const uint32_t> list, uint64_t frame, Statistics& stats,
                             Trace& trace) {
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t w = list[i];
        if (is_known_display_list_word(w)) {
            if (ends_list(w))
                return;
            continue;
        }
        stats.add_unknown_word();
        auto at = std::lower_bound(named_.begin(), named_.end(), w);
        if (at != named_.end() && *at == w)
            continue;
        named_.insert(at, w);
        char text[128];
        std::snprintf(text, sizeof text,
                      "unknown display-list word 0x%08X at index %zu of the list shown from frame "
                      "%" PRIu64 ", skipped",
                      w, i, frame);
        std::fprintf(stderr, "novixemu: %s\n", text);
        if (trace.enabled())
            trace.chip_line("disp", text);
    }
}

}  // namespace novixemu
