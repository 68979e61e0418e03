#include "render/text_blend.h"

#include <algorithm>
#include <cstring>

namespace novixemu {

namespace {

// The colour c twice, as two neighbouring pixels read in one 64-bit load.
constexpr uint64_t twice(uint32_t c) {
    return uint64_t(c) << 32 | c;
}

// True when the four pixels from `at` all hold the colour of `c2` (see twice).
inline bool four_of(const uint32_t* at, uint64_t c2) {
    uint64_t a, b;
    std::memcpy(&a, at, 8);
    std::memcpy(&b, at + 2, 8);
    return ((a ^ c2) | (b ^ c2)) == 0;
}

// The tag in the bytes of `half` that are set, the four tags from `at` kept elsewhere.
inline void tag_four(uint8_t* at, uint32_t half, uint32_t tag4) {
    uint32_t t4;
    std::memcpy(&t4, at, 4);
    t4 = (t4 & ~half) | (tag4 & half);
    std::memcpy(at, &t4, 4);
}

template <bool Opaque, bool Tagging>
class CellDrawer {
  public:
    CellDrawer(const PixelTarget& target, const Paint& paint, TextCell& cell)
        : target_(target),
          paint_(paint),
          colour_(paint),
          cell_(cell),
          tag4_(uint32_t(paint.tag) * 0x01010101u) {}

    void draw(const CellPlacement& at) {
        // Only the rows whose lines have ink; the loop works from locals, as the frame's stores
        // could otherwise alias the cell's and the placement's fields.
        const int64_t first =
            std::max<int64_t>(at.y_begin, int64_t(at.y_begin) + cell_.ink_begin - at.v_first);
        const int64_t end =
            std::min<int64_t>(at.y_end, int64_t(at.y_begin) + cell_.ink_end - at.v_first);
        if (first >= end)
            return;
        choose_background(at, int(first), int(end));
        const uint32_t* const line_pieces = cell_.line_pieces.data();
        const TextPiece* const pieces = cell_.pieces.data();
        const int x_begin = at.x_begin, x_end = at.x_end, texel0_x = at.texel0_x;
        const int64_t v_shift = int64_t(at.v_first) - at.y_begin;
        for (int y = int(first); y < int(end); ++y) {
            const size_t v = size_t(y + v_shift);
            uint32_t* const rgb = target_.rgb + y * PANEL_WIDTH;
            uint8_t* const tag = target_.tag + y * PANEL_WIDTH;
            const uint32_t last = line_pieces[v + 1];
            for (uint32_t p = line_pieces[v]; p < last; ++p) {
                const TextPiece piece = pieces[p];
                const int x = texel0_x + piece.texel;
                if ((x >= x_begin && x + 4 * piece.groups <= x_end) ||
                    ink_only_inside(x, piece, x_begin, x_end)) {
                    whole(rgb + x, tag + x, piece, p);
                } else {
                    clipped(rgb, tag, x, piece, x_begin, x_end);
                }
            }
        }
    }

  private:
    // The background is the colour of the first whole group of the first row with one, when
    // its four pixels agree.
    void choose_background(const CellPlacement& at, int first, int end) {
        use_over_ = false;
        for (int y = first; y < end; ++y) {
            const size_t v = size_t(int64_t(at.v_first) + (y - at.y_begin));
            for (uint32_t p = cell_.line_pieces[v]; p < cell_.line_pieces[v + 1]; ++p) {
                const int x = at.texel0_x + cell_.pieces[p].texel;
                if (x < at.x_begin || x + 4 > at.x_end)
                    continue;
                const uint32_t* four = target_.rgb + y * PANEL_WIDTH + x;
                if (four_of(four, twice(four[0])))
                    use_background(four[0]);
                return;
            }
        }
    }

    void use_background(uint32_t background) {
        OverBackground& over = cell_.over;
        use_over_ = true;
        over_ = over.pixels.data();
        background2_ = twice(background);
        if (over.valid && over.rgb == paint_.rgb && over.alpha == paint_.alpha &&
            over.background == background) {
            return;
        }
        for (size_t i = 0; i < cell_.pieces.size(); ++i) {
            std::array<uint32_t, 4>& four = over.pixels[i];
            four.fill(background);
            colour_(four.data(), nullptr, cell_.pieces[i].weights);
        }
        over.valid = true;
        over.rgb = paint_.rgb;
        over.alpha = paint_.alpha;
        over.background = background;
    }

    // A group across the row's ends whose texels outside them are clear, as a glyph's last
    // group is where the font's cell width is not a multiple of four: drawn whole, it leaves
    // those pixels as they are.
    static bool ink_only_inside(int x, const TextPiece& piece, int x_begin, int x_end) {
        if (piece.groups != 1 || x < 0 || x + 4 > PANEL_WIDTH)
            return false;
        const int lo = std::clamp(x_begin - x, 0, 4), hi = std::clamp(x_end - x, 0, 4);
        return (piece.weights & ~(lanes::first_bytes(hi) & ~lanes::first_bytes(lo))) == 0;
    }

    // One group's colour: the kept result over the background, or a blend.
    void group(uint32_t* rgb, uint32_t weights, uint32_t piece) const {
        if (use_over_ && four_of(rgb, background2_)) {
            std::memcpy(rgb, over_[piece].data(), 16);
        } else {
            colour_(rgb, nullptr, weights);
        }
    }

    void whole(uint32_t* rgb, uint8_t* tag, const TextPiece& piece, uint32_t p) const {
        const int n = 4 * piece.groups;
        if (piece.groups > 1 || piece.weights == ~uint32_t(0)) {
            if (Opaque) {
                std::fill_n(rgb, n, paint_.rgb);
            } else {
                for (int i = 0; i < n; i += 4)
                    group(rgb + i, piece.weights, p);
            }
            if (Tagging)
                std::memset(tag, paint_.tag, size_t(n));
            return;
        }
        group(rgb, piece.weights, p);
        if (Tagging)
            tag_four(tag, piece.half, tag4_);
    }

    // A piece across the row's ends: its pixels inside them only.
    void clipped(uint32_t* rgb, uint8_t* tag, int x, const TextPiece& piece, int x_begin,
                 int x_end) const {
        for (int g = 0; g < piece.groups; ++g) {
            const int gx = x + 4 * g;
            const int lo = std::clamp(x_begin - gx, 0, 4), hi = std::clamp(x_end - gx, 0, 4);
            if (lo >= hi)
                continue;
            const uint32_t inside = lanes::first_bytes(hi) & ~lanes::first_bytes(lo);
            const uint32_t weights = piece.weights & inside, half = piece.half & inside;
            if (gx >= 0 && gx + 4 <= PANEL_WIDTH) {
                colour_(rgb + gx, nullptr, weights);
                if (Tagging)
                    tag_four(tag + gx, half, tag4_);
                continue;
            }
            // At the panel's edge: the pixels inside it through a group of four of our own.
            uint32_t four[4] = {};
            std::copy(rgb + gx + lo, rgb + gx + hi, four + lo);
            colour_(four, nullptr, weights);
            std::copy(four + lo, four + hi, rgb + gx + lo);
            for (int i = lo; i < hi; ++i) {
                if (Tagging && (half >> (8 * i) & 0xFF) != 0)
                    tag[gx + i] = paint_.tag;
            }
        }
    }

    PixelTarget target_;
    Paint paint_;
    FourPixelBlend<Opaque, false> colour_;
    TextCell& cell_;
    uint32_t tag4_;
    bool use_over_ = false;
    uint64_t background2_ = 0;
    const std::array<uint32_t, 4>* over_ = nullptr;
};

template <bool Opaque>
void draw_cell(const PixelTarget& target, const Paint& paint, TextCell& cell,
               const CellPlacement& at) {
    if (paint.tag_enabled) {
        CellDrawer<Opaque, true>(target, paint, cell).draw(at);
    } else {
        CellDrawer<Opaque, false>(target, paint, cell).draw(at);
    }
}

}  // namespace

void blend_text_cell(const PixelTarget& target, const Paint& paint, TextCell& cell,
                     const CellPlacement& at) {
    if (paint.alpha == 255) {
        draw_cell<true>(target, paint, cell, at);
    } else {
        draw_cell<false>(target, paint, cell, at);
    }
}

}  // namespace novixemu
