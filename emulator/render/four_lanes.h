// Four values worked on together, floats or 32-bit integers: the coverage of four neighbouring
// pixels of a row. With SSE2 each operation is one instruction on a register; without it (or
// with NOVIXEMU_PLAIN_BLEND) the same operations run lane by lane. Every float operation is a
// single IEEE operation per lane and the integer ones are exact, so both forms give
// bit-identical results, and the pictures do not depend on the build.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__) && !defined(NOVIXEMU_PLAIN_BLEND)
#define NOVIXEMU_LANES_SSE2 1
#include <emmintrin.h>
#if defined(__wasm_simd128__)
// The page: SSE2 is translated to WebAssembly SIMD, which has the conversion as one instruction.
#include <wasm_simd128.h>
#endif
#endif

namespace novixemu::lanes {

#if defined(NOVIXEMU_LANES_SSE2)

struct Float4 {
    __m128 v;
};
// All ones in a lane where a comparison holds.
struct Mask4 {
    __m128 v;
};

inline Float4 splat(float f) {
    return {_mm_set1_ps(f)};
}
// first, first + 1, first + 2, first + 3: pixel centres along a row.
inline Float4 counting_from(float first) {
    return {_mm_add_ps(_mm_set1_ps(first), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f))};
}
// Lane i (0..3).
inline float lane(Float4 a, int i) {
    alignas(16) float f[4];
    _mm_store_ps(f, a.v);
    return f[i];
}
inline Float4 operator+(Float4 a, Float4 b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline Float4 operator-(Float4 a, Float4 b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline Float4 operator*(Float4 a, Float4 b) {
    return {_mm_mul_ps(a.v, b.v)};
}
inline Float4 sqrt(Float4 a) {
    return {_mm_sqrt_ps(a.v)};
}
inline Float4 abs(Float4 a) {
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
}
inline Mask4 operator<=(Float4 a, Float4 b) {
    return {_mm_cmple_ps(a.v, b.v)};
}
inline Mask4 operator>=(Float4 a, Float4 b) {
    return {_mm_cmpge_ps(a.v, b.v)};
}
inline Mask4 operator|(Mask4 a, Mask4 b) {
    return {_mm_or_ps(a.v, b.v)};
}
// where_true in the lanes where the mask holds, otherwise where_false.
inline Float4 select(Mask4 m, Float4 where_true, Float4 where_false) {
    return {_mm_or_ps(_mm_and_ps(m.v, where_true.v), _mm_andnot_ps(m.v, where_false.v))};
}
// c x 255 rounded (+0.5, then toward zero) and clamped to 0..255, lane i in byte i.
inline uint32_t coverage_bytes(Float4 c) {
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(c.v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
#if defined(__wasm_simd128__)
    // The translation of _mm_cvttps_epi32 converts lane by lane; for these lanes (0 to 255.5,
    // never out of range) the saturating conversion truncates alike.
    const __m128i i = (__m128i)wasm_i32x4_trunc_sat_f32x4((v128_t)scaled);
#else
    const __m128i i = _mm_cvttps_epi32(scaled);
#endif
    const __m128i words = _mm_packs_epi32(i, i);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

struct Int4 {
    __m128i v;
};

// first, first - step, first - 2 step, first - 3 step.
inline Int4 stepping_down(int32_t first, int32_t step) {
    return {_mm_sub_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, step, 2 * step, 3 * step))};
}
inline Int4 abs(Int4 a) {
    const __m128i sign = _mm_srai_epi32(a.v, 31);
    return {_mm_sub_epi32(_mm_xor_si128(a.v, sign), sign)};
}
// (from - a) >> shift, arithmetic, per lane.
inline Int4 minus_shifted(int32_t from, Int4 a, int shift) {
    return {_mm_srai_epi32(_mm_sub_epi32(_mm_set1_epi32(from), a.v), shift)};
}
// Each lane clamped to 0..255, lane i in byte i.
inline uint32_t saturated_bytes(Int4 a) {
    const __m128i words = _mm_packs_epi32(a.v, a.v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

#else

struct Float4 {
    float v[4];
};
struct Mask4 {
    bool v[4];
};

template <typename F>
inline Float4 each(F f) {
    return {{f(0), f(1), f(2), f(3)}};
}
inline Float4 splat(float f) {
    return {{f, f, f, f}};
}
inline Float4 counting_from(float first) {
    return {{first + 0.0f, first + 1.0f, first + 2.0f, first + 3.0f}};
}
inline float lane(Float4 a, int i) {
    return a.v[i];
}
inline Float4 operator+(Float4 a, Float4 b) {
    return each([&](int i) { return a.v[i] + b.v[i]; });
}
inline Float4 operator-(Float4 a, Float4 b) {
    return each([&](int i) { return a.v[i] - b.v[i]; });
}
inline Float4 operator*(Float4 a, Float4 b) {
    return each([&](int i) { return a.v[i] * b.v[i]; });
}
inline Float4 sqrt(Float4 a) {
    return each([&](int i) { return std::sqrt(a.v[i]); });
}
inline Float4 abs(Float4 a) {
    return each([&](int i) { return std::fabs(a.v[i]); });
}
inline Mask4 operator<=(Float4 a, Float4 b) {
    return {{a.v[0] <= b.v[0], a.v[1] <= b.v[1], a.v[2] <= b.v[2], a.v[3] <= b.v[3]}};
}
inline Mask4 operator>=(Float4 a, Float4 b) {
    return {{a.v[0] >= b.v[0], a.v[1] >= b.v[1], a.v[2] >= b.v[2], a.v[3] >= b.v[3]}};
}
inline Mask4 operator|(Mask4 a, Mask4 b) {
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}};
}
inline Float4 select(Mask4 m, Float4 where_true, Float4 where_false) {
    return each([&](int i) { return m.v[i] ? where_true.v[i] : where_false.v[i]; });
}
inline uint32_t coverage_bytes(Float4 c) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= uint32_t(std::clamp(int(c.v[i] * 255.0f + 0.5f), 0, 255)) << (8 * i);
    return out;
}

struct Int4 {
    int32_t v[4];
};
inline Int4 stepping_down(int32_t first, int32_t step) {
    return {{first, first - step, first - 2 * step, first - 3 * step}};
}
inline Int4 abs(Int4 a) {
    return {{std::abs(a.v[0]), std::abs(a.v[1]), std::abs(a.v[2]), std::abs(a.v[3])}};
}
inline Int4 minus_shifted(int32_t from, Int4 a, int shift) {
    Int4 out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = (from - a.v[i]) >> shift;
    return out;
}
inline uint32_t saturated_bytes(Int4 a) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= uint32_t(std::clamp(a.v[i], 0, 255)) << (8 * i);
    return out;
}

#endif

// The low n bytes of a word set (n = 0..4): keeps the weights of the pixels a group really has.
inline uint32_t first_bytes(int n) {
    return n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1;
}

}  // namespace novixemu::lanes
