/*
 * Keeps 4-bit alpha cells in decoded form and hands them out again while the bytes behind them
 * stay the same. A lookup tries a small table first, then the map, and in both places compares
 * masked eight-byte words of chip memory with the copy taken at decoding. On a mismatch or a new
 * key the cell is decoded in place and the running byte count adjusted. The table holds plain
 * pointers into the map, so both have to be emptied together.
 */
#include "render/text_cells.h"

#include <algorithm>

#include "render/fixed_point.h"

namespace novixemu {

namespace {

// The aligned words that hold the cell's bytes, and the masks of the cell's bytes in the first
// and last of them (bytes are first in the low byte).
struct CellWords {
    uint32_t first;
    uint32_t count;
    uint64_t first_mask, last_mask;
};

// The size must be at least 1. Address 0x1005 with size 6 ends at 0x100B: first is 0x1000, last
// 0x1008, lead 5 and trail 3, so there are two words, the first mask clearing the low five bytes
// and the last keeping the low three. A trail of 8 is handled apart because shifting a 64-bit
// value by 64 is undefined.
CellWords cell_words(uint32_t address, uint32_t size) {
    const uint32_t first = address & ~7u, end = address + size;
    const uint32_t last = (end - 1) & ~7u;
    const uint32_t lead = address - first, trail = end - last;  // 0..7, 1..8
    CellWords w{first, (last - first) / 8 + 1, ~uint64_t(0) << (8 * lead),
                trail == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * trail)) - 1};
    // A cell within one word is bounded by it on both sides, and word 0 is only ever masked with
    // first_mask, so that mask must carry both bounds.
    if (w.count == 1)
        w.first_mask = w.last_mask = w.first_mask & w.last_mask;
    return w;
}

uint64_t word_mask(const TextCell& cell, size_t k) {
    if (k == 0)
        return cell.first_mask;
    return k + 1 == cell.words.size() ? cell.last_mask : ~uint64_t(0);
}

// Every word is read and compared, without a branch per word: a cell is small and nearly
// always the same.
bool unchanged(const ChipMemory& memory, const TextCell& cell) {
    const uint32_t first = cell.address & ~7u;
    const size_t last = cell.words.size() - 1;
    uint64_t differ = (memory.graphics_eight_aligned(first) & cell.first_mask) ^ cell.words[0];
    if (first + 8 * last < GRAPHICS_SPACE_SIZE) {
        // A cell that does not wrap at 2^20 is one run of words: the same relaxed loads as
        // graphics_eight_aligned, from one pointer.
        const uint8_t* at = memory.graphics_eight_aligned_location(first);
        for (size_t k = 1; k < last; ++k) {
            differ |=
                __atomic_load_n(reinterpret_cast<const uint64_t*>(at + 8 * k), __ATOMIC_RELAXED) ^
                cell.words[k];
        }
    } else {
        for (size_t k = 1; k < last; ++k)
            differ |= memory.graphics_eight_aligned(first + 8 * uint32_t(k)) ^ cell.words[k];
    }
    if (last > 0) {
        differ |= (memory.graphics_eight_aligned(first + 8 * uint32_t(last)) & cell.last_mask) ^
                  cell.words[last];
    }
    return differ == 0;
}

void decode(const ChipMemory& memory, TextCell& cell) {
    const CellWords w = cell_words(cell.address, cell.stride * cell.lines);
    cell.first_mask = w.first_mask;
    cell.last_mask = w.last_mask;
    cell.words.resize(w.count);
    // The texels are decoded from this copy, not from memory, so the pieces agree with the words
    // unchanged() compares even if chip memory is written meanwhile.
    for (uint32_t k = 0; k < w.count; ++k) {
        cell.words[k] = memory.graphics_eight_aligned(w.first + 8 * k) & word_mask(cell, k);
    }
    // Byte o of the cell is byte (lead + o) % 8 of word (lead + o) / 8.
    const uint32_t lead = cell.address - w.first;
    const auto byte = [&](uint32_t o) {
        return uint32_t(cell.words[(lead + o) / 8] >> (8 * ((lead + o) % 8))) & 0xFF;
    };
    const uint32_t texels = cell.stride * 2;
    cell.pieces.clear();
    cell.over.valid = false;
    cell.line_pieces.assign(cell.lines + 1, 0);
    for (uint32_t v = 0; v < cell.lines; ++v) {
        cell.line_pieces[v] = uint32_t(cell.pieces.size());
        const uint32_t line_first = uint32_t(cell.pieces.size());
        for (uint32_t t = 0; t < texels; t += 4) {
            uint32_t weights = 0, half = 0;
            // With an odd stride the last group is only half filled: stride 3 gives 6 texels, and
            // the group at 4 keeps its two upper alphas at 0.
            for (uint32_t i = 0; i < 4 && t + i < texels; ++i) {
                const uint32_t b = byte(v * cell.stride + (t + i) / 2);
                // Times 17 spreads 0..15 over 0..255: byte 0x8F gives 136 for the left texel and
                // 255 for the right.
                const uint32_t alpha = ((t + i) % 2 != 0 ? b & 0xF : b >> 4) * 17;
                weights |= alpha << (8 * i);
                if (alpha >= COVERAGE_HALF)
                    half |= 0xFFu << (8 * i);
            }
            if (weights == 0)
                continue;
            // Only a piece of this same line may grow, and only if it ends where this group
            // starts. Opaque groups at 0, 4 and 12 with a clear one at 8 become a run of two at 0
            // and a piece of one at 12.
            TextPiece* last = cell.pieces.size() > line_first ? &cell.pieces.back() : nullptr;
            if (weights == ~uint32_t(0) && last != nullptr && last->weights == weights &&
                last->texel + 4u * last->groups == t) {
                ++last->groups;
                continue;
            }
            cell.pieces.push_back({uint16_t(t), 1, weights, half});
        }
    }
    cell.line_pieces[cell.lines] = uint32_t(cell.pieces.size());
    cell.ink_begin = cell.ink_end = 0;
    for (uint32_t v = 0; v < cell.lines; ++v) {
        if (cell.line_pieces[v] == cell.line_pieces[v + 1])
            continue;
        // An ink_end of 0 means no line with ink was met yet, as it is at least 1 afterwards.
        if (cell.ink_end == 0)
            cell.ink_begin = v;
        cell.ink_end = v + 1;
    }
    cell.over.pixels.resize(cell.pieces.size());
}

size_t bytes_of(const TextCell& cell) {
    return cell.words.size() * sizeof(uint64_t) +
           cell.pieces.size() * (sizeof(TextPiece) + sizeof(cell.over.pixels[0])) +
           cell.line_pieces.size() * sizeof(uint32_t);
}

// The top 8 bits of the product give 0..255, so the shift has to change along with RECENT.
size_t recent_slot(uint64_t key) {
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 56);
}

}  // namespace

TextCell* TextCells::find(const ChipMemory& memory, uint32_t address, uint32_t stride,
                          uint32_t lines) {
    address &= GRAPHICS_ADDRESS_MASK;
    const uint64_t key = uint64_t(address) | uint64_t(stride) << 20 | uint64_t(lines) << 32;
    Recent& recent = recent_[recent_slot(key)];
    if (recent.cell != nullptr && recent.key == key && unchanged(memory, *recent.cell))
        return recent.cell;
    auto it = cells_.find(key);
    if (it != cells_.end() && unchanged(memory, it->second)) {
        recent = {key, &it->second};
        return &it->second;
    }
    if (stride == 0 || lines == 0 || stride * lines > MAX_CELL_BYTES)
        return nullptr;
    // The old size must come off before decode() replaces the vectors it is computed from.
    if (it != cells_.end()) {
        bytes_ -= bytes_of(it->second);
    } else {
        if (bytes_ > MAX_BYTES)
            reset();
        it = cells_.emplace(key, TextCell{}).first;
    }
    TextCell& cell = it->second;
    cell.address = address;
    cell.stride = stride;
    cell.lines = lines;
    decode(memory, cell);
    bytes_ += bytes_of(cell);
    recent_[recent_slot(key)] = {key, &cell};
    return &cell;
}

void TextCells::reset() {
    cells_.clear();
    recent_.fill({});
    bytes_ = 0;
}

}  // namespace novixemu
