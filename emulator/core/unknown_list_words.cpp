/*
 * Finds the words of a shown display list that the display engine does not know, names each
 * distinct one and adds them to the statistics. check walks the list up to its ending word, hands
 * unknown words to name, and then hashes the part it walked to see whether that list was already
 * counted.
 */
#include "core/unknown_list_words.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/statistics.h"
#include "core/trace.h"
#include "render/display_list_table.h"

namespace novixemu {

namespace {

// FNV-1a over the list's words.
uint64_t list_hash(std::span<const uint32_t> words) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t w : words) {
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the host's
        // byte order.
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

}  // namespace

void UnknownListWords::check(std::span<const uint32_t> list, uint64_t frame, Statistics& stats,
                             Trace& trace) {
    size_t end = 0;
    uint64_t unknown = 0;
    for (; end < list.size(); ++end) {
        const uint32_t w = list[end];
        if (is_known_display_list_word(w)) {
            if (ends_list(w)) {
                // Steps past the ending word so that the hash covers it; whatever follows has no
                // effect.
                ++end;
                break;
            }
            continue;
        }
        ++unknown;
        name(w, end, frame, trace);
    }
    // Repeats within a list count: one unknown word held twice adds 2, once for that list.
    if (unknown && counted_lists_.insert(list_hash(list.first(end))).second)
        stats.add_unknown_words(unknown);
}

void UnknownListWords::name(uint32_t word, size_t index, uint64_t frame, Trace& trace) {
    auto at = std::lower_bound(named_.begin(), named_.end(), word);
    if (at != named_.end() && *at == word)
        return;
    named_.insert(at, word);
    char text[128];
    std::snprintf(text, sizeof text,
                  "unknown display-list word 0x%08X at index %zu of the list shown from frame "
                  "%" PRIu64 ", skipped",
                  word, index, frame);
    std::fprintf(stderr, "novixemu: %s\n", text);
    if (trace.enabled())
        trace.chip_line("disp", text);
}

}  // namespace novixemu
