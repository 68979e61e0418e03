// Blending onto the colour buffer and writing the tag buffer: the last stage of the pipeline.
//
// Contract
// - The colour buffer holds 0x00RRGGBB per pixel, PANEL_WIDTH pixels per row; the tag buffer one
//   byte per pixel in the same layout. Callers pass only pixels inside the clip rectangle.
// - Per channel, result = (src x a + dst x (255 - a) + 127) / 255 with exact integer division,
//   where a = alpha x coverage x texel alpha, each product rounded the same way. Alpha 255 gives
//   src exactly and alpha 0 leaves dst unchanged.
// - The tag buffer takes the current tag wherever coverage (times texel alpha for bitmaps) is at
//   least one half, whatever the alpha, while the tag mask is on.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "render/coverage.h"
#include "render/fixed_point.h"
#include "render/four_lanes.h"
#include "render/graphics_state.h"

// Blends of four pixels at once use SSE2 where the compiler targets it. NOVIXEMU_PLAIN_BLEND
// builds the plain loops only; the tests build the engine both ways, so both stay exact.
#if defined(__SSE2__) && !defined(NOVIXEMU_PLAIN_BLEND)
#define NOVIXEMU_BLEND_SSE2 1
#include <emmintrin.h>
#endif

namespace novixemu {

// n / 255 rounded down, exact for every n in 0 .. 65535.
constexpr uint32_t div255(uint32_t n) {
    return ((n + 1) * 257) >> 16;
}

// a x b / 255 for 8-bit a, b, rounded like the blend.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    return div255(a * b + 127);
}

constexpr uint32_t blend_channel(uint32_t src, uint32_t dst, uint32_t a) {
    return div255(src * a + dst * (255 - a) + 127);
}

namespace blend_lanes {
// Three 16-bit lanes, blue at bit 0, green at 16, red at 32: the products of one channel never
// exceed 65152, so a whole pixel blends in one 64-bit multiply-add without carries between lanes.
inline constexpr uint64_t LANE_MASK = 0x000000FF00FF00FFull;
inline constexpr uint64_t LANE_ONES = 0x0000000100010001ull;
inline constexpr uint64_t LANE_HALF = 0x0000007F007F007Full;
constexpr uint64_t spread(uint32_t rgb) {
    return uint64_t(rgb & 0xFF) | uint64_t(rgb & 0xFF00) << 8 | uint64_t(rgb & 0xFF0000) << 16;
}
constexpr uint32_t pack(uint64_t lanes) {
    return uint32_t(lanes & 0xFF) | uint32_t(lanes >> 8 & 0xFF00) |
           uint32_t(lanes >> 16 & 0xFF0000);
}
// Lane-wise n / 255 for n <= 65534: (n + n / 256 + 1) / 256 is exact there.
constexpr uint64_t div255(uint64_t n) {
    return ((n + ((n >> 8) & LANE_MASK) + LANE_ONES) >> 8) & LANE_MASK;
}
}  // namespace blend_lanes

// dst blended toward src by alpha a (0..255), all three channels, exact as blend_channel.
constexpr uint32_t blend_rgb(uint32_t src, uint32_t dst, uint32_t a) {
    using namespace blend_lanes;
    return pack(div255(spread(src) * a + spread(dst) * (255 - a) + LANE_HALF));
}

// dst blended toward src by a (0..255), exact as blend_rgb. With SSE2 the three channels go
// through 16-bit lanes of one register: fewer steps than the 64-bit lanes of blend_rgb.
inline uint32_t blend_pixel(uint32_t src, uint32_t dst, uint32_t a) {
#if defined(NOVIXEMU_BLEND_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(src)), zero);
    const __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst)), zero);
    __m128i n = _mm_add_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(int16_t(a))),
                              _mm_mullo_epi16(d16, _mm_set1_epi16(int16_t(255 - a))));
    n = _mm_add_epi16(n, _mm_set1_epi16(127));
    n = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_srli_epi16(n, 8)), _mm_set1_epi16(1)), 8);
    // The unused top byte is 0 in both and stays 0.
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(n, n)));
#else
    return blend_rgb(src, dst, a);
#endif
}

// Per-channel product of two colours, each channel rounded like mul255.
constexpr uint32_t modulate_rgb(uint32_t x, uint32_t y) {
    return mul255(x >> 16 & 0xFF, y >> 16 & 0xFF) << 16 |
           mul255(x >> 8 & 0xFF, y >> 8 & 0xFF) << 8 | mul255(x & 0xFF, y & 0xFF);
}

// Where drawing lands: the frame's colour and tag buffers, PANEL_WIDTH pixels a row.
struct PixelTarget {
    uint32_t* rgb;
    uint8_t* tag;
};

// Paint state of one primitive: what a covered pixel becomes.
struct Paint {
    uint32_t rgb = 0xFFFFFF;
    uint8_t alpha = 255;
    uint8_t tag = 0;
    bool tag_enabled = true;
};

#if defined(NOVIXEMU_BLEND_SSE2)
// n / 255 rounded down in each 16-bit lane: (n x 0x8081) >> 23 is exact for every 16-bit n.
inline __m128i div255_lanes(__m128i n) {
    return _mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(int16_t(0x8081))), 7);
}
#endif

// Groups of four neighbouring pixels blended toward one paint, exact as blend_pixel, with the
// paint's values worked out once for all the groups of a shape: Opaque when its alpha is 255,
// Tagging when the tag mask is on. A group's four 8-bit weights (coverage or texel alpha) come in
// a word, the first pixel's in the low byte. A weight of 0 leaves its pixel as it is, so a group
// may run past a span as long as it stays inside the frame.
template <bool Opaque, bool Tagging>
class FourPixelBlend {
  public:
    explicit FourPixelBlend(const Paint& paint)
        : tag4_(uint32_t(paint.tag) * 0x01010101u)
#if defined(NOVIXEMU_BLEND_SSE2)
          ,
          src_(_mm_unpacklo_epi8(_mm_set1_epi32(int(paint.rgb)), _mm_setzero_si128())),
          alpha_(_mm_set1_epi16(int16_t(paint.alpha)))
#else
          ,
          src_(paint.rgb),
          alpha_(paint.alpha)
#endif
    {
    }

#if defined(NOVIXEMU_BLEND_SSE2)
    // Weights as 32-bit lanes, clamped to 0..255 here: what a coverage walk works out, handed
    // over without leaving the vector registers.
    void operator()(uint32_t* rgb, uint8_t* tag, lanes::Int4 weights) const {
        const __m128i w16 = _mm_packs_epi32(weights.v, weights.v);
        blend(rgb, tag,
              _mm_max_epi16(_mm_min_epi16(w16, _mm_set1_epi16(255)), _mm_setzero_si128()));
    }
    void operator()(uint32_t* rgb, uint8_t* tag, uint32_t weights) const {
        blend(rgb, tag, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(weights)), _mm_setzero_si128()));
    }

  private:
    // c: the four weights in the low four 16-bit lanes.
    void blend(uint32_t* rgb, uint8_t* tag, __m128i c) const {
        const __m128i zero = _mm_setzero_si128();
        // a = alpha x weight / 255 rounded, four lanes, then each pixel's a in its three
        // channels. At alpha 255 that is the weight itself.
        __m128i a = c;
        if constexpr (!Opaque)
            a = div255_lanes(_mm_add_epi16(_mm_mullo_epi16(c, alpha_), _mm_set1_epi16(127)));
        const __m128i a_pairs = _mm_unpacklo_epi16(a, a);
        const __m128i a01 = _mm_unpacklo_epi32(a_pairs, a_pairs);
        const __m128i a23 = _mm_unpackhi_epi32(a_pairs, a_pairs);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        auto mix = [&](__m128i d16, __m128i a16) {
            __m128i m = _mm_add_epi16(_mm_mullo_epi16(src_, a16),
                                      _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
            return div255_lanes(_mm_add_epi16(m, _mm_set1_epi16(127)));
        };
        const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), a01);
        const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), a23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), _mm_packus_epi16(lo, hi));
        if constexpr (Tagging) {
            // A weight of at least one half.
            const __m128i big = _mm_cmpgt_epi16(c, _mm_set1_epi16(127));
            const uint32_t half = uint32_t(_mm_cvtsi128_si32(_mm_packs_epi16(big, big)));
            uint32_t t4;
            std::memcpy(&t4, tag, 4);
            t4 = (t4 & ~half) | (tag4_ & half);
            std::memcpy(tag, &t4, 4);
        }
    }
#else
    void operator()(uint32_t* rgb, uint8_t* tag, lanes::Int4 weights) const {
        (*this)(rgb, tag, lanes::saturated_bytes(weights));
    }
    void operator()(uint32_t* rgb, uint8_t* tag, uint32_t weights) const {
        for (int i = 0; i < 4; ++i) {
            const uint32_t w = weights >> (8 * i) & 0xFF;
            rgb[i] = blend_pixel(src_, rgb[i], Opaque ? w : mul255(alpha_, w));
            if (Tagging && w >= COVERAGE_HALF)
                tag[i] = uint8_t(tag4_);
        }
    }
#endif

    uint32_t tag4_;  // the tag in every byte
#if defined(NOVIXEMU_BLEND_SSE2)
    __m128i src_;    // the paint's channels in 16-bit lanes, twice
    __m128i alpha_;  // the paint's alpha in every 16-bit lane
#else
    uint32_t src_;
    uint32_t alpha_;
#endif
};

// Calls use(blend) with the FourPixelBlend that suits the paint.
template <typename Use>
inline void with_four_pixel_blend(const Paint& paint, Use&& use) {
    if (paint.alpha == 255) {
        if (paint.tag_enabled)
            use(FourPixelBlend<true, true>(paint));
        else
            use(FourPixelBlend<true, false>(paint));
    } else if (paint.tag_enabled) {
        use(FourPixelBlend<false, true>(paint));
    } else {
        use(FourPixelBlend<false, false>(paint));
    }
}

// One group of four, for callers that blend a group at a time.
inline void blend_four_pixels(uint32_t* rgb, uint8_t* tag, uint32_t weights, const Paint& paint) {
    with_four_pixel_blend(paint, [&](const auto& blend) { blend(rgb, tag, weights); });
}

// How many rows ahead a shape's pixels are fetched into the cache (see coverage_rows.h).
inline constexpr int ROWS_AHEAD = 6;

// The last pixel a solid run blended and what it became (see blend_solid_run).
struct SolidRunMemo {
    uint32_t in = 0;
    uint32_t out = 0;
    bool valid = false;
};

// The interior of a disc row: too short for a library call to pay, so stores of four
// pixels (and sixteen tags) inline, the last group overlapping the one before.
inline constexpr int SHORT_SPAN = 64;

inline void fill_short_span(uint32_t* rgb, uint8_t* tag, int n, uint32_t colour, bool tagging,
                            uint8_t tag_value) {
#if defined(NOVIXEMU_BLEND_SSE2)
    if (n >= 16) {
        const __m128i four = _mm_set1_epi32(int(colour));
        for (int i = 0; i + 4 < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + i), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + n - 4), four);
        if (tagging) {
            const __m128i sixteen = _mm_set1_epi8(char(tag_value));
            for (int i = 0; i + 16 < n; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(tag + i), sixteen);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(tag + n - 16), sixteen);
        }
        return;
    }
#endif
    std::fill_n(rgb, n, colour);
    if (tagging) {
        for (int i = 0; i < n; ++i)
            tag[i] = tag_value;
    }
}

// A coverage sink that blends the paint's colour by coverage and writes tags. Thin lines hand
// it spans of two or three pixels, so the partial case is here in the header: the coverage
// walkers in coverage_rows.h, instantiated with this class, inline it into their rows.
class SolidPainter final : public CoverageSink {
  public:
    SolidPainter(const PixelTarget& target, const Paint& paint) : target_(target), paint_(paint) {}
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override {
        if (coverage == nullptr) {
            if (paint_.alpha == 255 && x_end - x_begin <= SHORT_SPAN) {
                const size_t at = size_t(y * PANEL_WIDTH + x_begin);
                fill_short_span(target_.rgb + at, target_.tag + at, x_end - x_begin, paint_.rgb,
                                paint_.tag_enabled, paint_.tag);
                return;
            }
            solid_span(y, x_begin, x_end);
            return;
        }
        uint32_t* rgb = target_.rgb + y * PANEL_WIDTH;
        uint8_t* tag = target_.tag + y * PANEL_WIDTH;
#if defined(NOVIXEMU_BLEND_SSE2)
        // Four at a time; the last group reads past the span's coverage (the array has room)
        // but weighs those pixels 0.
        int x4 = x_begin;
        for (; x4 + 4 <= x_end; x4 += 4)
            blend_four_pixels(rgb + x4, tag + x4, load_four(coverage + (x4 - x_begin)), paint_);
        if (x4 == x_end)
            return;
        if (x4 + 4 <= PANEL_WIDTH) {
            blend_four_pixels(rgb + x4, tag + x4,
                              load_four(coverage + (x4 - x_begin)) & lanes::first_bytes(x_end - x4),
                              paint_);
            return;
        }
        coverage += x4 - x_begin;
        x_begin = x4;
#endif
        // The paint lives in locals, as stores to the frame could otherwise alias it.
        const uint32_t alpha = paint_.alpha;
        const bool tagging = paint_.tag_enabled;
        const uint32_t src = paint_.rgb;
        const uint8_t tag_value = paint_.tag;
        // No branch per pixel: coverage varies from pixel to pixel along a line's edge, and the
        // blend is exact at a = 0 (dst) and a = 255 (src) anyway.
        for (int x = x_begin; x < x_end; ++x) {
            const uint32_t c = coverage[x - x_begin];
            rgb[x] = blend_pixel(src, rgb[x], mul255(alpha, c));
            if (tagging && c >= COVERAGE_HALF)
                tag[x] = tag_value;
        }
    }

    // A row of at most four pixels with their coverage packed in a word, first pixel in the low
    // byte and zero past x_end (see coverage_rows.h).
    void span_of_four(int y, int x_begin, int x_end, uint32_t coverage) {
#if defined(NOVIXEMU_BLEND_SSE2)
        if (x_begin + 4 <= PANEL_WIDTH) {
            const size_t at = size_t(y * PANEL_WIDTH + x_begin);
            blend_four_pixels(target_.rgb + at, target_.tag + at, coverage, paint_);
            return;
        }
#endif
        Coverage8 bytes[PANEL_WIDTH];
        std::memcpy(bytes, &coverage, 4);
        span(y, x_begin, x_end, bytes);
    }

    // Calls rows(four) once, where four(y, x, coverage) blends the group of four pixels from
    // (x, y) on, x + 4 <= PANEL_WIDTH, with coverage packed as for span_of_four; with FetchAhead
    // it also asks for the group ROWS_AHEAD rows below to be fetched. A frame and its tags are
    // larger than a core's second-level cache: a disc's rows, anywhere on a panel cleared as a
    // whole, find their pixels there in time only when asked for early. A line's rows need no
    // such request: the clear under them is written just before they are drawn
    // (pending_clears.h), so their pixels are there already and the requests only cost time.
    template <bool FetchAhead = false, typename Rows>
    void rows_of_four(Rows&& rows) const {
        uint32_t* const rgb = target_.rgb;
        uint8_t* const tag = target_.tag;
        with_four_pixel_blend(paint_, [&](const auto& blend) {
            rows([blend, rgb, tag](int y, int x, auto coverage) {
                const size_t at = size_t(y * PANEL_WIDTH + x);
                if constexpr (FetchAhead) {
                    // Integer sums: the rows ahead may lie past the frame, where nothing is read.
                    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(rgb + at) +
                                                                     ROWS_AHEAD * PANEL_WIDTH * 4),
                                       1);
                    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(tag + at) +
                                                                     ROWS_AHEAD * PANEL_WIDTH),
                                       1);
                }
                blend(rgb + at, tag + at, coverage);
            });
        });
    }

  private:
    void solid_span(int y, int x_begin, int x_end);
    static uint32_t load_four(const Coverage8* coverage) {
        uint32_t four;
        std::memcpy(&four, coverage, 4);
        return four;
    }

    PixelTarget target_;
    Paint paint_;
    SolidRunMemo run_memo_;
};

// One row of sampled bitmap texels, pixels [x_begin, x_end) of row y. rgb == nullptr means
// every texel is white (the alpha formats), so the paint's colour is drawn as it is.
struct TexelRow {
    int y;
    int x_begin;
    int x_end;
    const uint32_t* rgb;  // texel colour 0xRRGGBB per pixel, or nullptr
    // Texel alpha per pixel. The array has room for eight entries past x_end - x_begin, which
    // mean nothing: the blend reads a row eight at a time.
    const uint8_t* alpha;
    // Instead of `alpha` (nullptr then), the row of a 4-bit alpha layout at one texel a pixel
    // (every text) as the layout holds it, `l4_words` words of eight bytes, the first byte in
    // the low byte and its high nibble the left texel: word k's texels belong to pixels
    // l4_first_x + 16 k .. + 15, and those outside [x_begin, x_end) are 0.
    const uint64_t* l4 = nullptr;
    int l4_words = 0;
    int l4_first_x = 0;
};

void blend_texel_row(const PixelTarget& target, const Paint& paint, const TexelRow& row);
// Rows of one bitmap, all in the same form (all in 4-bit words or none).
void blend_texel_rows(const PixelTarget& target, const Paint& paint,
                      std::span<const TexelRow> rows);

// Sets every pixel of the clip rectangle to a colour and/or a tag.
void clear_rect(const PixelTarget& target, const ClipRect& clip, bool colour, uint32_t rgb,
                bool tag, uint8_t tag_value);

}  // namespace novixemu
