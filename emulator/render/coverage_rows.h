// The row walkers of the coverage stage for discs and capsules, as templates over the sink: the
// renderer instantiates them with its painter, so that the blend of a line's two or three pixels
// a row inlines into the walk instead of costing a call per row; coverage.cpp instantiates them
// with CoverageSink for everything else. The contract is coverage.h's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "render/coverage.h"
#include "render/four_lanes.h"

namespace novixemu::coverage_rows {

inline constexpr float UNBOUNDED = 1.0e9f;

// floor and ceil for values well inside the int range; the library calls cost more than the
// rows they bound. Callers clamp their arguments to the clip first.
inline int floor_int(float v) {
    const int i = int(v);
    return i - (float(i) > v);
}
inline int ceil_int(float v) {
    const int i = int(v);
    return i + (float(i) < v);
}

// c x 255 rounded, for c = r + 0.5 - d, clamped to 0..255 after the rounding: the same value as
// rounding the clamped c, since the rounding is monotonic and exact at 0 and 255. Clamping the
// integer keeps the pixel loops free of branches; the edge pixels of a thin line alternate
// between the clamped and the partial case too irregularly for branches to be predicted.
inline Coverage8 coverage_of(float c) {
    return Coverage8(std::clamp(int(c * 255.0f + 0.5f), 0, 255));
}

inline Coverage8 coverage_at_distance(float radius, float distance) {
    return coverage_of(radius + 0.5f - distance);
}

struct Interval {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();

    bool empty() const { return !(lo < hi); }
    void hull(float l, float h) {
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    void intersect(float l, float h) {
        lo = std::max(lo, l);
        hi = std::min(hi, h);
    }
};

// Pixels whose centres lie strictly inside (lo, hi), limited to the clip: [*x_begin, *x_end).
inline __attribute__((always_inline)) bool pixel_columns(const Interval& iv, const ClipRect& clip,
                                                         int* x_begin, int* x_end) {
    if (iv.empty())
        return false;
    float lo = std::max(iv.lo, float(clip.x0) - 1.0f);
    float hi = std::min(iv.hi, float(clip.x1) + 1.0f);
    *x_begin = std::max(clip.x0, floor_int(lo - 0.5f) + 1);
    *x_end = std::min(clip.x1, ceil_int(hi - 0.5f));
    return *x_begin < *x_end;
}

// Rows whose centres may lie within [lo, hi].
inline void pixel_rows(float lo, float hi, const ClipRect& clip, int* y_begin, int* y_end) {
    lo = std::max(lo, float(clip.y0) - 1.0f);
    hi = std::min(hi, float(clip.y1) + 1.0f);
    *y_begin = std::max(clip.y0, floor_int(lo - 0.5f));
    *y_end = std::min(clip.y1, ceil_int(hi - 0.5f) + 1);
}

// A sink may also take a row of at most four pixels as one word, the first pixel's coverage in
// the low byte and zero past the row: thin lines are made of such rows, and handing them over in
// a register spares the sink reloading bytes just stored one by one.
template <typename Sink>
inline constexpr bool accepts_four = requires(Sink& s) {
    s.span_of_four(0, 0, 0, uint32_t(0));
};

// A sink may also ask for the pixels of a later row to be fetched ahead. A frame and its tags
// are larger than a core's second-level cache, and after a full clear a thin line finds each of
// its rows in neither: the rows of a line are where the time goes, waiting for memory, unless
// they are asked for early.
template <typename Sink>
inline constexpr bool prefetches = requires(Sink& s) {
    s.prefetch(0, 0);
};
inline constexpr int ROWS_AHEAD = 6;

template <typename Sink, typename CoverageAt>
void emit_computed(Sink& sink, int y, int x_begin, int x_end, CoverageAt coverage_at) {
    Coverage8 buffer[PANEL_WIDTH];
    for (int x = x_begin; x < x_end; ++x)
        buffer[x - x_begin] = coverage_at(float(x) + 0.5f);
    sink.span(y, x_begin, x_end, buffer);
}

template <typename Sink>
void disc(FinePoint centre, int32_t radius_16ths, const ClipRect& clip, Sink& sink) {
    if (clip.empty())
        return;
    const float cx = fine_to_pixels(centre.x_16ths);
    const float cy = fine_to_pixels(centre.y_16ths);
    const float r = fine_to_pixels(radius_16ths);
    const float outer = r + 0.5f;
    const float inner = r - 0.5f;
    int y_begin, y_end;
    pixel_rows(cy - outer, cy + outer, clip, &y_begin, &y_end);
    for (int y = y_begin; y < y_end; ++y) {
        const float dy = float(y) + 0.5f - cy;
        const float dy2 = dy * dy;
        if (dy2 >= outer * outer)
            continue;
        const float half = std::sqrt(outer * outer - dy2);
        int x_begin, x_end;
        if (!pixel_columns({cx - half, cx + half}, clip, &x_begin, &x_end))
            continue;
        // The solid middle, where d <= r - 0.5, needs no per-pixel distance.
        int solid_begin = x_end, solid_end = x_end;
        if (inner > 0.0f && dy2 < inner * inner) {
            const float h = std::sqrt(inner * inner - dy2);
            int sb = std::max(x_begin, ceil_int(cx - h - 0.5f));
            int se = std::min(x_end, floor_int(cx + h - 0.5f) + 1);
            if (sb < se) {
                solid_begin = sb;
                solid_end = se;
            }
        }
        auto at = [&](float xc) {
            const float dx = xc - cx;
            return coverage_at_distance(r, std::sqrt(dx * dx + dy2));
        };
        if (x_begin < solid_begin)
            emit_computed(sink, y, x_begin, solid_begin, at);
        if (solid_begin < solid_end)
            sink.span(y, solid_begin, solid_end, nullptr);
        if (solid_end < x_end)
            emit_computed(sink, y, solid_end, x_end, at);
    }
}

// A capsule worked out once for all its rows.
struct CapsuleGeometry {
    float ax, ay;  // end a, pixels
    float dx, dy;  // b - a
    float len;     // |b - a|
    float ux, uy;  // (b - a) / len
    float outer;   // radius + 0.5: where coverage reaches 0
    // Row bounds of the band within `outer` of the axis: lo = n_lo0 + py n_slope, hi likewise,
    // py measured from a. A band parallel to the rows has none (UNBOUNDED).
    float n_lo0, n_hi0, n_slope;
    bool n_rows_bounded;  // the axis runs along the rows
    // The same for the band between the perpendiculars through the ends.
    float t_lo0, t_hi0, t_slope;
    bool t_rows_bounded;
    // Between the caps a pixel's coverage depends only on its signed distance n from the axis,
    // n = (py ux - px uy), which is linear in the pixel's fine coordinates: in integers of
    // 1 / (255 x 2^16) pixel it is exact, needs no rounding per row, and coverage is
    // (255 x 2^16 x outer + 2^15 - |n|) >> 16. Lanes of 32 bits reach 128 pixels from the axis;
    // a capsule wider than that takes the general rows.
    static constexpr int AXIS_SHIFT = 16;
    static constexpr double AXIS_UNITS_PER_FINE = 255.0 * (1 << AXIS_SHIFT) / FINE_PER_PIXEL;
    bool integer_axis;
    int32_t a_x_16ths, a_y_16ths;
    int64_t axis_ux, axis_uy;  // ux and uy in n units per fine unit
    int32_t axis_outer;        // 255 x 2^16 x outer + 2^15

    CapsuleGeometry(FinePoint a, FinePoint b, int32_t radius_16ths) {
        ax = fine_to_pixels(a.x_16ths);
        ay = fine_to_pixels(a.y_16ths);
        dx = fine_to_pixels(b.x_16ths - a.x_16ths);
        dy = fine_to_pixels(b.y_16ths - a.y_16ths);
        len = std::sqrt(dx * dx + dy * dy);
        ux = dx / len;
        uy = dy / len;
        outer = fine_to_pixels(radius_16ths) + 0.5f;
        t_lo0 = -UNBOUNDED, t_hi0 = UNBOUNDED, t_slope = 0.0f;
        t_rows_bounded = std::fabs(ux) <= 1e-6f;
        if (!t_rows_bounded) {
            const float k = 1.0f / ux;
            t_slope = -uy * k;
            t_lo0 = ax + std::min(0.0f, len * k);
            t_hi0 = ax + std::max(0.0f, len * k);
        }
        n_lo0 = -UNBOUNDED, n_hi0 = UNBOUNDED, n_slope = 0.0f;
        n_rows_bounded = std::fabs(uy) <= 1e-6f;
        if (!n_rows_bounded) {
            const float k = 1.0f / uy;
            n_slope = ux * k;
            n_lo0 = ax - std::fabs(outer * k);
            n_hi0 = ax + std::fabs(outer * k);
        }
        a_x_16ths = a.x_16ths;
        a_y_16ths = a.y_16ths;
        const double fdx = double(b.x_16ths - a.x_16ths), fdy = double(b.y_16ths - a.y_16ths);
        const double flen = std::sqrt(fdx * fdx + fdy * fdy);
        axis_ux = std::llround(fdx / flen * AXIS_UNITS_PER_FINE);
        axis_uy = std::llround(fdy / flen * AXIS_UNITS_PER_FINE);
        integer_axis = outer < 120.0f;
        axis_outer = integer_axis
                         ? int32_t(std::llround(double(outer) * 255.0 * (1 << AXIS_SHIFT))) +
                               (1 << (AXIS_SHIFT - 1))
                         : 0;
    }

    // Coverage of the four pixels from column x in row y, by their distance to the axis alone.
    uint32_t axis_coverage_of_four(int x, int y) const {
        using namespace lanes;
        const int64_t n = (int64_t(y) * FINE_PER_PIXEL + 8 - a_y_16ths) * axis_ux -
                          (int64_t(x) * FINE_PER_PIXEL + 8 - a_x_16ths) * axis_uy;
        // Pixels near the axis only, so n and its steps fit 32 bits.
        const Int4 distance = abs(stepping_down(int32_t(n), int32_t(axis_uy * FINE_PER_PIXEL)));
        return saturated_bytes(minus_shifted(axis_outer, distance, AXIS_SHIFT));
    }

    // |n| of four pixel centres starting at column x in the row py below a: the distance to the
    // axis, which is the distance to the segment wherever the projection lies on it.
    lanes::Float4 axis_distance(int x, float py) const {
        using namespace lanes;
        return abs(splat(py * ux) - counting_from(float(x) + 0.5f - ax) * splat(uy));
    }
    uint32_t coverage_of_four(lanes::Float4 distance) const {
        return lanes::coverage_bytes(lanes::splat(outer) - distance);
    }
};

// A row that meets an end's disc: each pixel takes the distance to the nearer end where its
// projection falls beyond the segment. The row's span is the hull of the band's row and of the
// squares around the discs it meets, a few pixels of coverage 0 wider than the shape, which
// spares the square roots of the discs' exact rows.
template <typename Sink>
__attribute__((noinline)) void capsule_cap_row(const CapsuleGeometry& g, int y, float py, float qy,
                                               const ClipRect& clip, Sink& sink) {
    using namespace lanes;
    const float outer2 = g.outer * g.outer;
    Interval row;
    const bool band_row = (!g.t_rows_bounded || (py * g.uy >= 0.0f && py * g.uy <= g.len)) &&
                          (!g.n_rows_bounded || std::fabs(py * g.ux) < g.outer);
    if (band_row) {
        row.lo = std::max(g.t_lo0 + py * g.t_slope, g.n_lo0 + py * g.n_slope);
        row.hi = std::min(g.t_hi0 + py * g.t_slope, g.n_hi0 + py * g.n_slope);
    }
    if (py * py < outer2)
        row.hull(g.ax - g.outer, g.ax + g.outer);
    if (qy * qy < outer2)
        row.hull(g.ax + g.dx - g.outer, g.ax + g.dx + g.outer);
    int x_begin, x_end;
    if (!pixel_columns(row, clip, &x_begin, &x_end))
        return;
    Coverage8 buffer[PANEL_WIDTH + 4];
    const Float4 py2 = splat(py * py), qy2 = splat(qy * qy), py_uy = splat(py * g.uy);
    for (int x = x_begin; x < x_end; x += 4) {
        const Float4 px = counting_from(float(x) + 0.5f - g.ax);
        const Float4 t = px * splat(g.ux) + py_uy;
        const Float4 qx = px - splat(g.dx);
        const Float4 d =
            select(t <= splat(0.0f), sqrt(px * px + py2),
                   select(t >= splat(g.len), sqrt(qx * qx + qy2), g.axis_distance(x, py)));
        const uint32_t four = g.coverage_of_four(d) & first_bytes(x_end - x);
        if constexpr (accepts_four<Sink>) {
            sink.span_of_four(y, x, std::min(x + 4, x_end), four);
        } else {
            std::memcpy(buffer + (x - x_begin), &four, 4);
        }
    }
    if constexpr (!accepts_four<Sink>)
        sink.span(y, x_begin, x_end, buffer);
}

// Where a fraction of a pixel of slack costs nothing: the row bounds below are worked out in
// floats, coverage in exact integers, so the bounds are widened by this much and the pixels
// they take in beyond the shape simply come out 0.
inline constexpr float BOUND_SLACK = 1.0f / 64;

// floor(v) for v > -512, by truncation: one conversion instead of a conversion, a conversion
// back and a comparison. Exact up to the float rounding of v + 512, which the slack absorbs.
inline int floor_biased(float v) {
    return int(v + 512.0f) - 512;
}

// The rows of a capsule between its caps: each lies between the ends, at least `outer` from
// both, so the band within `outer` of the axis is the row's span (the perpendiculars through
// the ends do not reach it), and coverage is 0 outside it by itself: only the clip limits a
// group of four.
template <typename Sink>
inline void capsule_band_rows(const CapsuleGeometry& g, int y_begin, int y_end,
                              const ClipRect& clip, Sink& sink) {
    const int clip_x0 = clip.x0, clip_x1 = clip.x1;
    // The columns of a row, clamped first so that the truncations stay in range and the
    // results inside the clip.
    const float column_lo = float(clip_x0) - 0.5f, column_hi = float(clip_x1) + 0.5f;
    Coverage8 buffer[PANEL_WIDTH + 4];
    float py = float(y_begin) + 0.5f - g.ay;
    for (int y = y_begin; y < y_end; ++y, py += 1.0f) {
        const float middle = py * g.n_slope;
        const float lo = std::max(column_lo, g.n_lo0 + middle - BOUND_SLACK);
        const float hi = std::min(column_hi, g.n_hi0 + middle + BOUND_SLACK);
        // Centres strictly inside (lo, hi).
        const int x_begin = floor_biased(lo - 0.5f) + 1;
        const int x_end = -floor_biased(0.5f - hi);
        if (x_begin >= x_end)
            continue;
        if constexpr (prefetches<Sink>) {
            // A line moves less than a cache line sideways over a few rows.
            if (y + ROWS_AHEAD < y_end)
                sink.prefetch(y + ROWS_AHEAD, x_begin);
        }
        for (int x = x_begin; x < x_end; x += 4) {
            uint32_t four = g.axis_coverage_of_four(x, y);
            if (x + 4 > clip_x1)
                four &= lanes::first_bytes(clip_x1 - x);
            if constexpr (accepts_four<Sink>) {
                sink.span_of_four(y, x, std::min(x + 4, x_end), four);
            } else {
                std::memcpy(buffer + (x - x_begin), &four, 4);
            }
        }
        if constexpr (!accepts_four<Sink>)
            sink.span(y, x_begin, x_end, buffer);
    }
}

template <typename Sink>
void capsule(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip, Sink& sink) {
    if (clip.empty())
        return;
    if (a.x_16ths == b.x_16ths && a.y_16ths == b.y_16ths) {
        disc(a, radius_16ths, clip, sink);
        return;
    }
    const CapsuleGeometry g(a, b, radius_16ths);
    int y_begin, y_end;
    pixel_rows(std::min(g.ay, g.ay + g.dy) - g.outer, std::max(g.ay, g.ay + g.dy) + g.outer, clip,
               &y_begin, &y_end);
    // The band rows, in exact fine units: centres 16y + 8 at least outer below the upper end
    // and above the lower one.
    const int32_t outer_16ths = radius_16ths + FINE_PER_PIXEL / 2;
    const int32_t top = std::min(a.y_16ths, b.y_16ths), bottom = std::max(a.y_16ths, b.y_16ths);
    int band_begin = std::max(y_begin, fine_ceil_pixel(top + outer_16ths - 8));
    int band_end = std::min(y_end, fine_floor_pixel(bottom - outer_16ths - 8) + 1);
    if (band_begin >= band_end || !g.integer_axis)
        band_begin = band_end = y_end;
    for (int y = y_begin; y < band_begin; ++y) {
        const float py = float(y) + 0.5f - g.ay;
        capsule_cap_row(g, y, py, py - g.dy, clip, sink);
    }
    if constexpr (std::is_final_v<Sink>) {
        // A copy the frame's stores cannot alias: its paint stays in registers.
        Sink local = sink;
        capsule_band_rows(g, band_begin, band_end, clip, local);
    } else {
        capsule_band_rows(g, band_begin, band_end, clip, sink);
    }
    for (int y = band_end; y < y_end; ++y) {
        const float py = float(y) + 0.5f - g.ay;
        capsule_cap_row(g, y, py, py - g.dy, clip, sink);
    }
}

}  // namespace novixemu::coverage_rows
