/*
 * Builds the colour table of one image from its opaque pixels. The constructor counts colours in a
 * hash table, ranks them by frequency and stores in each slot the index its colour is drawn with.
 * After that index_of() is a plain lookup, however many colours had to be approximated.
 */
#include "session/capture/gif_palette.h"

#include <algorithm>

namespace novixemu {
namespace {

size_t hash_colour(uint32_t colour) {
    return size_t(colour * 0x9E3779B1u);
}

uint32_t squared_distance(uint32_t a, uint32_t b) {
    auto d = [&](int shift) {
        // Signed, because the difference may be negative. The sum of three squares is at most 3 *
        // 255 * 255 = 195075.
        int v = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        return uint32_t(v * v);
    };
    return d(16) + d(8) + d(0);
}

}  // namespace

// `skip` needs an entry for each pixel.
GifPalette::GifPalette(std::span<const uint32_t> pixels, std::span<const uint8_t> skip) {
    // Room for every colour of a full panel at under half load would be large; start small and
    // grow, the panel rarely shows more than a few hundred colours.
    slots_.resize(1024);
    size_t used = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (skip[i])
            continue;
        Slot& s = slot(pixels[i] & 0xFFFFFF);
        // Only a new colour raises `used`. The 513th makes 1026 > 1024, so the table doubles to
        // 2048 slots. `s` is dangling after that and must not be used again.
        if (s.count++ == 0 && ++used * 2 > slots_.size()) {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.size() * 2, Slot{});
            for (const Slot& o : old) {
                if (o.count)
                    slot(o.colour) = o;
            }
        }
    }
    // These pointers lead into slots_, which must not grow from here on.
    std::vector<Slot*> by_count;
    for (Slot& s : slots_) {
        if (s.count)
            by_count.push_back(&s);
    }
    std::sort(by_count.begin(), by_count.end(), [](const Slot* a, const Slot* b) {
        // Ties go by colour value, so the order does not depend on the hash table.
        return a->count != b->count ? a->count > b->count : a->colour < b->colour;
    });
    exact_ = by_count.size() <= GIF_OPAQUE_COLOURS;
    const size_t kept = std::min<size_t>(by_count.size(), GIF_OPAQUE_COLOURS);
    for (size_t i = 0; i < kept; ++i) {
        by_count[i]->index = uint8_t(i);
        colours_.push_back(by_count[i]->colour);
    }
    for (size_t i = kept; i < by_count.size(); ++i) {
        uint32_t best = 0, best_distance = UINT32_MAX;
        for (uint32_t k = 0; k < kept; ++k) {
            uint32_t d = squared_distance(by_count[i]->colour, colours_[k]);
            // Strictly less, so of two equally near colours the more frequent one wins.
            if (d < best_distance) {
                best_distance = d;
                best = k;
            }
        }
        by_count[i]->index = uint8_t(best);
    }
}

// Finds the colour's slot or claims an empty one. The caller must then make count non-zero, or the
// slot still reads as empty. The probe ends because the table is kept at most half full.
GifPalette::Slot& GifPalette::slot(uint32_t colour) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash_colour(colour) & mask;; i = (i + 1) & mask) {
        if (!slots_[i].count || slots_[i].colour == colour) {
            slots_[i].colour = colour;
            return slots_[i];
        }
    }
}

const GifPalette::Slot* GifPalette::find(uint32_t colour) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash_colour(colour) & mask;; i = (i + 1) & mask) {
        if (!slots_[i].count)
            return nullptr;
        if (slots_[i].colour == colour)
            return &slots_[i];
    }
}

uint8_t GifPalette::index_of(uint32_t colour) const {
    const Slot* s = find(colour & 0xFFFFFF);
    // A colour that was not counted gives 0.
    return s ? s->index : 0;
}

}  // namespace novixemu
