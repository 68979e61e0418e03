#include "render/bitmap_sampler.h"

#include <algorithm>
#include <cstring>

namespace novixemu {

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

struct Layout {
    const ChipMemory* memory;
    BitmapFormat format;
    uint32_t base;
    uint32_t stride;
    int32_t width;  // texels
    int32_t height;
    bool wrap_x;
    bool wrap_y;
};

// Maps a texel coordinate into the layout; false where the layout is transparent there.
inline bool into_layout(int32_t& i, int32_t size, bool wrap) {
    if (uint32_t(i) < uint32_t(size))
        return true;
    if (!wrap)
        return false;
    i %= size;
    if (i < 0)
        i += size;
    return true;
}

constexpr uint32_t expand5(uint32_t v) {
    return v << 3 | v >> 2;
}
constexpr uint32_t expand6(uint32_t v) {
    return v << 2 | v >> 4;
}
constexpr uint32_t expand3(uint32_t v) {
    return v << 5 | v << 2 | v >> 1;
}
constexpr uint32_t expand2(uint32_t v) {
    return v * 0x55;
}

// Texel u of the layout line at `row` as 0xAARRGGBB; u must lie inside the layout.
template <BitmapFormat F>
inline uint32_t fetch_in_row(const ChipMemory& m, uint32_t row, int32_t u) {
    if constexpr (F == FORMAT_L1) {
        const uint32_t byte = m.graphics_byte(row + uint32_t(u >> 3));
        return (byte >> (7 - (u & 7)) & 1) != 0 ? 0xFF000000u | WHITE : 0;
    } else if constexpr (F == FORMAT_L4) {
        const uint32_t byte = m.graphics_byte(row + uint32_t(u >> 1));
        const uint32_t nibble = (u & 1) != 0 ? byte & 0xF : byte >> 4;
        return nibble * 17 << 24 | WHITE;
    } else if constexpr (F == FORMAT_L8) {
        return uint32_t(m.graphics_byte(row + uint32_t(u))) << 24 | WHITE;
    } else if constexpr (F == FORMAT_RGB332) {
        const uint32_t b = m.graphics_byte(row + uint32_t(u));
        return 0xFF000000u | expand3(b >> 5) << 16 | expand3(b >> 2 & 7) << 8 | expand2(b & 3);
    } else {
        const uint32_t a = row + uint32_t(u) * 2;
        const uint32_t t = m.graphics_byte(a) | uint32_t(m.graphics_byte(a + 1)) << 8;
        if constexpr (F == FORMAT_ARGB1555) {
            return ((t & 0x8000) != 0 ? 0xFF000000u : 0) | expand5(t >> 10 & 31) << 16 |
                   expand5(t >> 5 & 31) << 8 | expand5(t & 31);
        } else if constexpr (F == FORMAT_ARGB4) {
            return (t >> 12) * 17 << 24 | (t >> 8 & 15) * 17 << 16 | (t >> 4 & 15) * 17 << 8 |
                   (t & 15) * 17;
        } else {
            static_assert(F == FORMAT_RGB565);
            return 0xFF000000u | expand5(t >> 11) << 16 | expand6(t >> 5 & 63) << 8 |
                   expand5(t & 31);
        }
    }
}

// Texel (u, v) of the layout as 0xAARRGGBB; (u, v) must lie inside it.
uint32_t fetch(const Layout& l, int32_t u, int32_t v) {
    const uint32_t row = l.base + uint32_t(v) * l.stride;
    const ChipMemory& m = *l.memory;
    switch (l.format) {
        case FORMAT_L1:
            return fetch_in_row<FORMAT_L1>(m, row, u);
        case FORMAT_L4:
            return fetch_in_row<FORMAT_L4>(m, row, u);
        case FORMAT_L8:
            return fetch_in_row<FORMAT_L8>(m, row, u);
        case FORMAT_RGB332:
            return fetch_in_row<FORMAT_RGB332>(m, row, u);
        case FORMAT_ARGB1555:
            return fetch_in_row<FORMAT_ARGB1555>(m, row, u);
        case FORMAT_ARGB4:
            return fetch_in_row<FORMAT_ARGB4>(m, row, u);
        case FORMAT_RGB565:
            return fetch_in_row<FORMAT_RGB565>(m, row, u);
    }
    return 0;
}

inline uint32_t sample_nearest(const Layout& l, int32_t u, int32_t v) {
    if (!into_layout(u, l.width, l.wrap_x) || !into_layout(v, l.height, l.wrap_y))
        return 0;
    return fetch(l, u, v);
}

// Weights in 1/256; texels outside a non-wrapping layout count as transparent black.
uint32_t sample_bilinear(const Layout& l, int64_t u_4096ths, int64_t v_4096ths) {
    const int64_t uc = u_4096ths - 2048, vc = v_4096ths - 2048;
    const int32_t u0 = int32_t(uc >> 12), v0 = int32_t(vc >> 12);
    const uint32_t fu = uint32_t(uc >> 4) & 0xFF, fv = uint32_t(vc >> 4) & 0xFF;
    const uint32_t t[4] = {sample_nearest(l, u0, v0), sample_nearest(l, u0 + 1, v0),
                           sample_nearest(l, u0, v0 + 1), sample_nearest(l, u0 + 1, v0 + 1)};
    const uint32_t w[4] = {(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += (t[k] >> shift & 0xFF) * w[k];
        out |= ((sum + 32768) >> 16) << shift;
    }
    return out;
}

// An L4 line is read eight bytes, sixteen texels, at a time.
constexpr int L4_GROUP_BYTES = 8;
constexpr int L4_GROUP_TEXELS = 16;

// The alphas of the sixteen texels in eight L4 bytes (the first byte in the low byte of
// `eight`, its high nibble the left texel), written to out[0..16). A nibble v becomes 17 v.
inline void l4_alphas_of_sixteen(uint64_t eight, uint8_t* out) {
#if defined(NOVIXEMU_BLEND_SSE2)
    const __m128i bytes = _mm_set_epi64x(0, int64_t(eight));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i right = _mm_and_si128(bytes, nibble);
    const __m128i texels = _mm_unpacklo_epi8(left, right);
    // Lanes hold at most 15, so shifting 16-bit lanes moves nothing into the next byte.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(texels, _mm_slli_epi16(texels, 4)));
#else
    for (int b = 0; b < L4_GROUP_BYTES; ++b) {
        const uint32_t byte = uint32_t(eight >> (8 * b)) & 0xFF;
        out[2 * b] = uint8_t((byte >> 4) * 17);
        out[2 * b + 1] = uint8_t((byte & 15) * 17);
    }
#endif
}

#if defined(NOVIXEMU_BLEND_SSE2) && defined(__i386__)
// The same line as the loop in sample_axis_aligned, for 32-bit x86: the eight bytes of a group,
// the funnel of two aligned words, the tail's mask and the test for ink all stay in vector
// registers. There a 64-bit shift in general registers is a branchy sequence, and its result
// would reach the vector unit through memory; SSE2's shifts take a count of 64 and give 0.
void l4_line_in_vectors(const ChipMemory& memory, uint32_t word_at, uint32_t shift, int bytes,
                        uint8_t* alphas, int& inked_first, int& inked_last) {
    auto load = [&](uint32_t at) {
        return _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(memory.graphics_eight_aligned_location(at)));
    };
    const __m128i right = _mm_cvtsi32_si128(int(shift));
    const __m128i left = _mm_cvtsi32_si128(int(64 - shift));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i all_ones = _mm_set_epi32(0, 0, -1, -1);
    __m128i low = load(word_at);
    for (int k = 0, group = 0; k < bytes; k += L4_GROUP_BYTES, ++group) {
        word_at += 8;
        const __m128i high = load(word_at);
        __m128i eight = _mm_or_si128(_mm_srl_epi64(low, right), _mm_sll_epi64(high, left));
        low = high;
        if (bytes - k < L4_GROUP_BYTES) {
            const __m128i kept = _mm_cvtsi32_si128(8 * (L4_GROUP_BYTES - (bytes - k)));
            eight = _mm_and_si128(eight, _mm_srl_epi64(all_ones, kept));
        }
        const __m128i left_texels = _mm_and_si128(_mm_srli_epi16(eight, 4), nibble);
        const __m128i right_texels = _mm_and_si128(eight, nibble);
        const __m128i texels = _mm_unpacklo_epi8(left_texels, right_texels);
        _mm_store_si128(reinterpret_cast<__m128i*>(alphas + group * L4_GROUP_TEXELS),
                        _mm_or_si128(texels, _mm_slli_epi16(texels, 4)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(eight, zero)) != 0xFFFF) {
            inked_first = inked_first < 0 ? group : inked_first;
            inked_last = group;
        }
    }
}
#endif

struct DrawArea {
    int x_begin, x_end, y_begin, y_end;
};

// Nearest sampling without rotation or shear (b = d = 0): v is constant along a row and u steps
// by a fixed amount, so a row needs one layout line and no per-pixel dispatch on the format.
template <BitmapFormat F>
void sample_axis_aligned(const Layout& l, FinePoint top_left, const BitmapTransform& xform,
                         const DrawArea& area, TexelRowSink& sink) {
    constexpr bool alpha_only = F == FORMAT_L1 || F == FORMAT_L4 || F == FORMAT_L8;
    uint32_t rgb[PANEL_WIDTH];
    uint8_t alpha[PANEL_WIDTH + 8];
    const int64_t a = xform.a_q8, e = xform.e_q8;
    const int64_t step_u = a * 16;
    const int64_t u_begin =
        a * (int64_t(area.x_begin) * 16 + 8 - top_left.x_16ths) + int64_t(xform.c_256ths) * 16;
    // One texel per pixel and no wrap in x, the case of every text: the row's texels are a
    // contiguous run, so the layout's bounds need checking once per row, not per pixel.
    const bool unit_step = step_u == 4096 && !l.wrap_x;
    const int32_t t0 = int32_t(u_begin >> 12);
    const int n = area.x_end - area.x_begin;
    const int i_lo = std::clamp(-t0, 0, n);
    const int i_hi = std::clamp(l.width - t0, i_lo, n);
    if (unit_step && i_lo == i_hi)
        return;
    for (int y = area.y_begin; y < area.y_end; ++y) {
        int32_t v = int32_t(
            (e * (int64_t(y) * 16 + 8 - top_left.y_16ths) + int64_t(xform.f_256ths) * 16) >> 12);
        if (!into_layout(v, l.height, l.wrap_y))
            continue;
        const uint32_t row = l.base + uint32_t(v) * l.stride;
        if (unit_step) {
            // Texel t0 + i for pixel i: only the pixels over the layout are sampled and passed on.
            if constexpr (F == FORMAT_L4) {
                // Fonts: eight bytes to a load become the alphas of sixteen texels, stored
                // whole so that the blend loads them back whole; the groups without ink at
                // either end are left out, and a line without any at all.
                const int t_lo = t0 + i_lo, t_hi = t0 + i_hi;
                const int byte_begin = t_lo >> 1, byte_end = (t_hi + 1) >> 1;
                alignas(16) uint8_t alphas[PANEL_WIDTH + 2 * L4_GROUP_TEXELS];
                int inked_first = -1, inked_last = -1;
                // The line's aligned words one after another, each group of eight bytes the
                // funnel of two neighbours: one load a group. (high << 1) << (63 - shift) is
                // high << (64 - shift) without the undefined shift by 64 when shift is 0.
                const uint32_t first_byte = row + uint32_t(byte_begin);
                const uint32_t shift = 8 * (first_byte & 7);
                uint32_t word_at = first_byte & ~7u;
#if defined(NOVIXEMU_BLEND_SSE2) && defined(__i386__)
                l4_line_in_vectors(*l.memory, word_at, shift, byte_end - byte_begin, alphas,
                                   inked_first, inked_last);
#else
                {
                    uint64_t low = l.memory->graphics_eight_aligned(word_at);
                    for (int k = byte_begin, group = 0; k < byte_end;
                         k += L4_GROUP_BYTES, ++group) {
                        word_at += 8;
                        const uint64_t high = l.memory->graphics_eight_aligned(word_at);
                        uint64_t eight = low >> shift | (high << 1) << (63 - shift);
                        low = high;
                        if (byte_end - k < L4_GROUP_BYTES)
                            eight &= (uint64_t(1) << (8 * (byte_end - k))) - 1;
                        l4_alphas_of_sixteen(eight, alphas + group * L4_GROUP_TEXELS);
                        if (eight != 0) {
                            inked_first = inked_first < 0 ? group : inked_first;
                            inked_last = group;
                        }
                    }
                }
#endif
                if (inked_first < 0)
                    continue;
                // Texel t sits at byte t - 2 byte_begin of the alphas; pixel i shows texel t0 + i.
                const int first_texel = 2 * byte_begin;
                const int lo = std::max(i_lo, first_texel + L4_GROUP_TEXELS * inked_first - t0);
                const int hi =
                    std::min(i_hi, first_texel + L4_GROUP_TEXELS * (inked_last + 1) - t0);
                const uint8_t* alpha_of_pixel = alphas + (t0 - first_texel);
                sink.row({y, area.x_begin + lo, area.x_begin + hi, nullptr, alpha_of_pixel + lo});
                continue;
            }
            uint32_t any = 0;
            for (int i = i_lo; i < i_hi; ++i) {
                const uint32_t texel = fetch_in_row<F>(*l.memory, row, t0 + i);
                alpha[i] = uint8_t(texel >> 24);
                if constexpr (!alpha_only)
                    rgb[i] = texel & 0xFFFFFF;
                any |= alpha[i];
            }
            if (any != 0) {
                sink.row({y, area.x_begin + i_lo, area.x_begin + i_hi,
                          alpha_only ? nullptr : rgb + i_lo, alpha + i_lo});
            }
            continue;
        }
        int64_t u = u_begin;
        uint32_t any = 0;
        for (int x = area.x_begin; x < area.x_end; ++x, u += step_u) {
            int32_t ui = int32_t(u >> 12);
            const uint32_t texel =
                into_layout(ui, l.width, l.wrap_x) ? fetch_in_row<F>(*l.memory, row, ui) : 0;
            const int i = x - area.x_begin;
            alpha[i] = uint8_t(texel >> 24);
            if constexpr (!alpha_only)
                rgb[i] = texel & 0xFFFFFF;
            any |= alpha[i];
        }
        if (any != 0) {
            sink.row({y, area.x_begin, area.x_end, alpha_only ? nullptr : rgb, alpha});
        }
    }
}

}  // namespace

int bits_per_texel(BitmapFormat format) {
    switch (format) {
        case FORMAT_L1:
            return 1;
        case FORMAT_L4:
            return 4;
        case FORMAT_L8:
        case FORMAT_RGB332:
            return 8;
        case FORMAT_ARGB1555:
        case FORMAT_ARGB4:
        case FORMAT_RGB565:
            return 16;
    }
    return 0;
}

GraphicsRange bitmap_cell_bytes(const BitmapHandle& handle, uint32_t cell) {
    if (bits_per_texel(handle.format) == 0)
        return {};
    return {handle.cell_address(cell), handle.stride_bytes * handle.layout_height};
}

void sample_bitmap(const ChipMemory& memory, const BitmapHandle& handle, uint32_t cell,
                   FinePoint top_left, const BitmapTransform& xform, const ClipRect& clip,
                   TexelRowSink& sink) {
    const int bits = bits_per_texel(handle.format);
    if (bits == 0 || clip.empty())
        return;
    const Layout layout{&memory,
                        handle.format,
                        handle.cell_address(cell),
                        handle.stride_bytes,
                        int32_t(handle.stride_bytes * 8 / uint32_t(bits)),
                        int32_t(handle.layout_height),
                        handle.wrap_x,
                        handle.wrap_y};
    if (layout.width == 0 || layout.height == 0)
        return;
    // Pixels whose centre 16p + 8 lies in [corner, corner + size x 16).
    const int x_begin = std::max(clip.x0, fine_ceil_pixel(top_left.x_16ths - 8));
    const int x_end =
        std::min(clip.x1, fine_ceil_pixel(top_left.x_16ths + int32_t(handle.draw_width) * 16 - 8));
    const int y_begin = std::max(clip.y0, fine_ceil_pixel(top_left.y_16ths - 8));
    const int y_end =
        std::min(clip.y1, fine_ceil_pixel(top_left.y_16ths + int32_t(handle.draw_height) * 16 - 8));
    if (x_begin >= x_end || y_begin >= y_end)
        return;

    if (xform.axis_aligned() && !handle.filter_bilinear) {
        const DrawArea area{x_begin, x_end, y_begin, y_end};
        switch (layout.format) {
            case FORMAT_L1:
                return sample_axis_aligned<FORMAT_L1>(layout, top_left, xform, area, sink);
            case FORMAT_L4:
                return sample_axis_aligned<FORMAT_L4>(layout, top_left, xform, area, sink);
            case FORMAT_L8:
                return sample_axis_aligned<FORMAT_L8>(layout, top_left, xform, area, sink);
            case FORMAT_RGB332:
                return sample_axis_aligned<FORMAT_RGB332>(layout, top_left, xform, area, sink);
            case FORMAT_ARGB1555:
                return sample_axis_aligned<FORMAT_ARGB1555>(layout, top_left, xform, area, sink);
            case FORMAT_ARGB4:
                return sample_axis_aligned<FORMAT_ARGB4>(layout, top_left, xform, area, sink);
            case FORMAT_RGB565:
                return sample_axis_aligned<FORMAT_RGB565>(layout, top_left, xform, area, sink);
        }
    }
    const bool alpha_only = bits <= 4 || handle.format == FORMAT_L8;
    uint32_t rgb[PANEL_WIDTH];
    uint8_t alpha[PANEL_WIDTH + 8];
    // u and v in 1/4096 bitmap pixel: coefficient (1/256) x distance (1/16 pixel), exact.
    const int64_t a = xform.a_q8, b = xform.b_q8, d = xform.d_q8, e = xform.e_q8;
    const int64_t c = int64_t(xform.c_256ths) * 16, f = int64_t(xform.f_256ths) * 16;
    const int64_t step_u = a * 16, step_v = d * 16;
    for (int y = y_begin; y < y_end; ++y) {
        const int64_t ry = int64_t(y) * 16 + 8 - top_left.y_16ths;
        const int64_t rx = int64_t(x_begin) * 16 + 8 - top_left.x_16ths;
        int64_t u = a * rx + b * ry + c;
        int64_t v = d * rx + e * ry + f;
        bool any = false;
        for (int x = x_begin; x < x_end; ++x, u += step_u, v += step_v) {
            const uint32_t texel = handle.filter_bilinear
                                       ? sample_bilinear(layout, u, v)
                                       : sample_nearest(layout, int32_t(u >> 12), int32_t(v >> 12));
            const int i = x - x_begin;
            alpha[i] = uint8_t(texel >> 24);
            rgb[i] = texel & 0xFFFFFF;
            any |= alpha[i] != 0;
        }
        if (any)
            sink.row({y, x_begin, x_end, alpha_only ? nullptr : rgb, alpha});
    }
}

}  // namespace novixemu
