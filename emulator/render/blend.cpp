#include "render/blend.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace novixemu {

namespace {

// One pixel of colour src at alpha x weight (both 0..255).
inline void paint_pixel(uint32_t& dst, uint32_t src, uint32_t alpha, uint32_t weight) {
    const uint32_t a = weight == 255 ? alpha : mul255(alpha, weight);
    if (a == 255) {
        dst = src;
    } else if (a != 0) {
        dst = blend_pixel(src, dst, a);
    }
}

constexpr int EIGHT = 8;

// On 64-bit Linux wmemset stores 32-bit units with the C library's tuned memset paths. Elsewhere
// our own loop does: Windows' wchar_t is 16 bits, 32-bit Linux's wmemset is a plain loop that
// took a fifth of a gauges frame, and the page's C library stores wide characters one at a time.
// With SSE2 the loop writes 64 bytes a step: the compiler's loop of one 16-byte store a step
// took twice as long for a whole frame's clear on a 32-bit build.
void fill_pixels(uint32_t* dst, size_t count, uint32_t rgb) {
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t) && sizeof(void*) == 8) {
        std::wmemset(reinterpret_cast<wchar_t*>(dst), wchar_t(rgb), count);
    } else {
        size_t i = 0;
#if defined(NOVIXEMU_BLEND_SSE2)
        const __m128i four = _mm_set1_epi32(int(rgb));
        for (; i + 16 <= count; i += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(dst + i);
            _mm_storeu_si128(at, four);
            _mm_storeu_si128(at + 1, four);
            _mm_storeu_si128(at + 2, four);
            _mm_storeu_si128(at + 3, four);
        }
#endif
        std::fill_n(dst + i, count - i, rgb);
    }
}

// Glyph cells are mostly empty: true (and the index moved on) when eight transparent texels
// start at i.
inline bool skip_eight_clear(const uint8_t* weights, int& i, int n) {
    if ((i & 7) != 0 || i + 8 > n)
        return false;
    uint64_t eight;
    std::memcpy(&eight, weights + i, 8);
    if (eight != 0)
        return false;
    i += 7;
    return true;
}

// dst[0..n) blended toward one colour at one alpha: the translucent sheet over a whole screen.
// A sheet mostly lies over one colour, so the last pixel blended and its result are kept
// (`memo`, from one run to the next) and groups of the same pixel take the result as it is.
// Four pixels at a time in 16-bit lanes where SSE2 is there: n x 0x8081 >> 23 is the exact
// n / 255 for every sum a channel reaches (at most 65152).
void blend_solid_run(uint32_t* dst, int n, uint32_t src, uint32_t a, SolidRunMemo& memo) {
    if (n <= 0)
        return;
    if (!memo.valid) {
        memo = {dst[0], blend_rgb(src, dst[0], a), true};
    }
    int i = 0;
#if defined(NOVIXEMU_BLEND_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(int16_t(255 - a));
    // src x a + 127 for blue, green, red; the unused top byte is 0 and gets 127, which rounds
    // back to 0.
    const int16_t b = int16_t((src & 0xFF) * a + 127), g = int16_t((src >> 8 & 0xFF) * a + 127),
                  r = int16_t((src >> 16 & 0xFF) * a + 127);
    const __m128i term = _mm_setr_epi16(b, g, r, 127, b, g, r, 127);
    __m128i last_in = _mm_set1_epi32(int(memo.in)), last_out = _mm_set1_epi32(int(memo.out));
    for (; i + 4 <= n; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, last_in)) == 0xFFFF) {
            _mm_storeu_si128(at, last_out);
            continue;
        }
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), term);
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), term);
        const __m128i out = _mm_packus_epi16(div255_lanes(lo), div255_lanes(hi));
        _mm_storeu_si128(at, out);
        last_in = _mm_shuffle_epi32(d, 0xFF);
        last_out = _mm_shuffle_epi32(out, 0xFF);
    }
    memo.in = uint32_t(_mm_cvtsi128_si32(last_in));
    memo.out = uint32_t(_mm_cvtsi128_si32(last_out));
#endif
    for (; i < n; ++i) {
        if (dst[i] != memo.in)
            memo = {dst[i], blend_rgb(src, dst[i], a), true};
        dst[i] = memo.out;
    }
}

// dst[0..n) blended toward the paint by per-pixel weights, one pixel at a time.
void blend_weighted(uint32_t* rgb, uint8_t* tag, const uint8_t* weights, int n,
                    const Paint& paint) {
    const uint32_t alpha = paint.alpha, src = paint.rgb;
    const bool tagging = paint.tag_enabled;
    const uint8_t tag_value = paint.tag;
    for (int k = 0; k < n; ++k) {
        const uint32_t w = weights[k];
        rgb[k] = blend_pixel(src, rgb[k], mul255(alpha, w));
        if (tagging && w >= COVERAGE_HALF)
            tag[k] = tag_value;
    }
}

// One pixel toward the paint by a weight (coverage or texel alpha): what the four-pixel blends
// do for each of their pixels.
inline void blend_one(uint32_t& rgb, uint8_t& tag, uint32_t weight, const Paint& paint) {
    rgb = blend_pixel(paint.rgb, rgb, mul255(paint.alpha, weight));
    if (paint.tag_enabled && weight >= COVERAGE_HALF)
        tag = paint.tag;
}

// The sixteen texels of a word of a 4-bit layout as 8-bit alphas (a nibble v becomes 17 v),
// texel i in byte i % 4 of fours[i / 4], with a bit per texel of those that have ink and of
// those that are opaque.
struct SixteenTexels {
    uint32_t fours[4];
    unsigned inked;
    unsigned opaque;
};

inline SixteenTexels sixteen_texels(const uint64_t* word) {
    SixteenTexels t;
#if defined(NOVIXEMU_BLEND_SSE2)
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(word));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i right = _mm_and_si128(bytes, nibble);
    const __m128i texels = _mm_unpacklo_epi8(left, right);
    // Lanes hold at most 15, so shifting 16-bit lanes moves nothing into the next byte.
    const __m128i alphas = _mm_or_si128(texels, _mm_slli_epi16(texels, 4));
    t.inked = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, _mm_setzero_si128()))) ^ 0xFFFF;
    t.opaque = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, _mm_set1_epi8(-1))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t.fours), alphas);
#else
    t.inked = t.opaque = 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t byte = uint32_t(*word >> (8 * (i / 2))) & 0xFF;
        const uint32_t alpha = (i % 2 != 0 ? byte & 0xF : byte >> 4) * 17;
        if (i % 4 == 0)
            t.fours[i / 4] = 0;
        t.fours[i / 4] |= alpha << (8 * (i % 4));
        t.inked |= unsigned(alpha != 0) << i;
        t.opaque |= unsigned(alpha == 255) << i;
    }
#endif
    return t;
}

// A texel row in 4-bit words (see TexelRow): a word without ink in the row is skipped, and at
// full alpha sixteen or four opaque texels are plain stores; the other groups of four blend.
template <bool Opaque, bool Tagging>
void blend_l4_words(uint32_t* rgb, uint8_t* tag, const TexelRow& row, const Paint& paint,
                    const FourPixelBlend<Opaque, Tagging>& blend) {
    for (int k = 0; k < row.l4_words; ++k) {
        if (row.l4[k] == 0)
            continue;
        const int x0 = row.l4_first_x + 16 * k;
        const SixteenTexels t = sixteen_texels(row.l4 + k);
        if (t.inked == 0)
            continue;
        if (Opaque && t.opaque == 0xFFFF) {
            std::fill_n(rgb + x0, 16, paint.rgb);
            if (Tagging)
                std::memset(tag + x0, paint.tag, 16);
            continue;
        }
        for (int j = 0; j < 4; ++j) {
            const uint32_t four = t.fours[j];
            const int x = x0 + 4 * j;
            if (four == 0)
                continue;
            if (Opaque && (t.opaque >> (4 * j) & 0xF) == 0xF) {
                std::fill_n(rgb + x, 4, paint.rgb);
                if (Tagging)
                    std::memset(tag + x, paint.tag, 4);
                continue;
            }
            if (x >= 0 && x + 4 <= PANEL_WIDTH) {
                blend(rgb + x, tag + x, four);
                continue;
            }
            // At either edge of the panel, the pixels inside it one by one.
            for (int i = 0; i < 4; ++i) {
                const uint32_t w = four >> (8 * i) & 0xFF;
                if (w != 0)
                    blend_one(rgb[x + i], tag[x + i], w, paint);
            }
        }
    }
}

// Rows in 4-bit words, with the paint set up once for all of them.
void blend_l4_rows(const PixelTarget& target, const Paint& paint_in,
                   std::span<const TexelRow> rows) {
    // A copy that the frame's stores cannot alias, so that it stays in registers.
    const Paint paint = paint_in;
    with_four_pixel_blend(paint, [&](const auto& blend) {
        for (const TexelRow& row : rows) {
            blend_l4_words(target.rgb + row.y * PANEL_WIDTH, target.tag + row.y * PANEL_WIDTH, row,
                           paint, blend);
        }
    });
}

}  // namespace

void SolidPainter::solid_span(int y, int x_begin, int x_end) {
    uint32_t* rgb = target_.rgb + y * PANEL_WIDTH;
    const uint32_t alpha = paint_.alpha;
    if (alpha == 255) {
        fill_pixels(rgb + x_begin, size_t(x_end - x_begin), paint_.rgb);
    } else if (alpha != 0) {
        blend_solid_run(rgb + x_begin, x_end - x_begin, paint_.rgb, alpha, run_memo_);
    }
    if (paint_.tag_enabled)
        std::memset(target_.tag + y * PANEL_WIDTH + x_begin, paint_.tag, size_t(x_end - x_begin));
}

void blend_texel_row(const PixelTarget& target, const Paint& paint, const TexelRow& row) {
    uint32_t* rgb = target.rgb + row.y * PANEL_WIDTH + row.x_begin;
    uint8_t* tag = target.tag + row.y * PANEL_WIDTH + row.x_begin;
    const uint32_t alpha = paint.alpha;
    const int n = row.x_end - row.x_begin;
    const bool tagging = paint.tag_enabled;
    const uint32_t src = paint.rgb;
    const uint8_t tag_value = paint.tag;
    if (row.l4 != nullptr) {
        blend_texel_rows(target, paint, {&row, 1});
    } else if (row.rgb == nullptr) {
        // Glyph rows are runs: clear gaps, opaque strokes and a texel or two of edge between.
        // Eight texels at a time, then four: a clear group is skipped and an opaque one at
        // full alpha is a plain store; the rest blends without branches (exact at weights 0
        // and 255 too).
        for (int i = 0; i < n; i += EIGHT) {
            uint64_t eight;
            std::memcpy(&eight, row.alpha + i, EIGHT);
            if (n - i < EIGHT)
                eight &= (uint64_t(1) << (8 * (n - i))) - 1;
            if (eight == 0)
                continue;
            if (eight == ~uint64_t(0) && alpha == 255) {
                std::fill_n(rgb + i, EIGHT, src);
                if (tagging)
                    std::memset(tag + i, tag_value, EIGHT);
                continue;
            }
#if defined(NOVIXEMU_BLEND_SSE2)
            // Groups past the row's end weigh 0, but must stay inside the frame.
            if (row.x_begin + i + EIGHT <= PANEL_WIDTH) {
                for (int half = 0; half < EIGHT; half += 4) {
                    const uint32_t four = uint32_t(eight >> (8 * half));
                    if (four == 0)
                        continue;
                    if (four == ~uint32_t(0) && alpha == 255) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + i + half),
                                         _mm_set1_epi32(int(src)));
                        if (tagging)
                            std::memset(tag + i + half, tag_value, 4);
                        continue;
                    }
                    blend_four_pixels(rgb + i + half, tag + i + half, four, paint);
                }
                continue;
            }
#endif
            blend_weighted(rgb + i, tag + i, row.alpha + i, std::min(EIGHT, n - i), paint);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (skip_eight_clear(row.alpha, i, n))
                continue;
            const uint32_t w = row.alpha[i];
            if (w == 0)
                continue;
            const uint32_t colour = modulate_rgb(row.rgb[i], src);
            paint_pixel(rgb[i], colour, alpha, w);
            if (tagging && w >= COVERAGE_HALF)
                tag[i] = tag_value;
        }
    }
}

void clear_rect(const PixelTarget& target, const ClipRect& clip, bool colour, uint32_t rgb,
                bool tag, uint8_t tag_value) {
    if (clip.empty())
        return;
    // A clip as wide as the panel is one block of memory: filled in one go, a whole screen's
    // clear takes the library's fastest path for long stores.
    if (clip.x0 == 0 && clip.x1 == PANEL_WIDTH) {
        const size_t first = size_t(clip.y0) * PANEL_WIDTH;
        const size_t count = size_t(clip.y1 - clip.y0) * PANEL_WIDTH;
        if (colour)
            fill_pixels(target.rgb + first, count, rgb);
        if (tag)
            std::memset(target.tag + first, tag_value, count);
        return;
    }
    for (int y = clip.y0; y < clip.y1; ++y) {
        if (colour) {
            uint32_t* row = target.rgb + y * PANEL_WIDTH;
            fill_pixels(row + clip.x0, size_t(clip.x1 - clip.x0), rgb);
        }
        if (tag) {
            uint8_t* row = target.tag + y * PANEL_WIDTH;
            std::fill(row + clip.x0, row + clip.x1, tag_value);
        }
    }
}

void blend_texel_rows(const PixelTarget& target, const Paint& paint_in,
                      std::span<const TexelRow> rows) {
    if (!rows.empty() && rows.front().l4 != nullptr) {
        blend_l4_rows(target, paint_in, rows);
        return;
    }
    const Paint& paint = paint_in;
    for (const TexelRow& row : rows)
        blend_texel_row(target, paint, row);
}

}  // namespace novixemu
