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
// Four pixels at a time in 16-bit lanes where SSE2 is there; (n + n / 256 + 1) / 256 is the
// exact n / 255 for every sum a channel reaches (at most 65152).
void blend_solid_run(uint32_t* dst, int n, uint32_t src, uint32_t a) {
    int i = 0;
#if defined(NOVIXEMU_BLEND_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i keep = _mm_set1_epi16(int16_t(255 - a));
    // src x a + 127 for blue, green, red; the unused top byte is 0 and gets 127, which rounds
    // back to 0.
    const int16_t b = int16_t((src & 0xFF) * a + 127), g = int16_t((src >> 8 & 0xFF) * a + 127),
                  r = int16_t((src >> 16 & 0xFF) * a + 127);
    const __m128i term = _mm_setr_epi16(b, g, r, 127, b, g, r, 127);
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), term);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), term);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), one), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), one), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = blend_rgb(src, dst[i], a);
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

}  // namespace

void SolidPainter::solid_span(int y, int x_begin, int x_end) {
    uint32_t* rgb = target_.rgb + y * PANEL_WIDTH;
    const uint32_t alpha = paint_.alpha;
    if (alpha == 255) {
        std::fill(rgb + x_begin, rgb + x_end, paint_.rgb);
    } else if (alpha != 0) {
        blend_solid_run(rgb + x_begin, x_end - x_begin, paint_.rgb, alpha);
    }
    if (paint_.tag_enabled) {
        uint8_t* tag = target_.tag + y * PANEL_WIDTH;
        std::fill(tag + x_begin, tag + x_end, paint_.tag);
    }
}

void blend_texel_row(const PixelTarget& target, const Paint& paint, const TexelRow& row) {
    uint32_t* rgb = target.rgb + row.y * PANEL_WIDTH + row.x_begin;
    uint8_t* tag = target.tag + row.y * PANEL_WIDTH + row.x_begin;
    const uint32_t alpha = paint.alpha;
    const int n = row.x_end - row.x_begin;
    const bool tagging = paint.tag_enabled;
    const uint32_t src = paint.rgb;
    const uint8_t tag_value = paint.tag;
    if (row.rgb == nullptr) {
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

}  // namespace novixemu
