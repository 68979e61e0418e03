// The row walkers of the coverage stage for discs and capsules, as templates over the sink: the
// renderer instantiates them with its painter, so that the blend of a line's two or three pixels
// a row inlines into the walk instead of costing a call per row; coverage.cpp instantiates them
// with CoverageSink for everything else. The contract is coverage.h's.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/coverage.h"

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

template <typename Sink>
void capsule(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip, Sink& sink) {
    if (clip.empty())
        return;
    if (a.x_16ths == b.x_16ths && a.y_16ths == b.y_16ths) {
        disc(a, radius_16ths, clip, sink);
        return;
    }
    const float ax = fine_to_pixels(a.x_16ths), ay = fine_to_pixels(a.y_16ths);
    const float dx = fine_to_pixels(b.x_16ths - a.x_16ths);
    const float dy = fine_to_pixels(b.y_16ths - a.y_16ths);
    const float len = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / len, uy = dy / len;
    const float r = fine_to_pixels(radius_16ths);
    const float outer = r + 0.5f;
    const float outer2 = outer * outer;

    // The band between the perpendiculars through the ends (t = px ux + py uy in [0, len]) and
    // within `outer` of the axis (n = py ux - px uy in (-outer, outer)) bounds px in each row by
    // lines in py: lo = lo0 + py lo_slope, hi likewise. A bound parallel to the rows is either
    // everywhere or nowhere, which the row test below handles.
    float t_lo0 = -UNBOUNDED, t_hi0 = UNBOUNDED, t_slope = 0.0f;
    if (std::fabs(ux) > 1e-6f) {
        const float k = 1.0f / ux;
        t_slope = -uy * k;
        t_lo0 = ax + std::min(0.0f, len * k);
        t_hi0 = ax + std::max(0.0f, len * k);
    }
    float n_lo0 = -UNBOUNDED, n_hi0 = UNBOUNDED, n_slope = 0.0f;
    if (std::fabs(uy) > 1e-6f) {
        const float k = 1.0f / uy;
        n_slope = ux * k;
        n_lo0 = ax - std::fabs(outer * k);
        n_hi0 = ax + std::fabs(outer * k);
    }
    const bool t_rows_bounded = std::fabs(ux) <= 1e-6f, n_rows_bounded = std::fabs(uy) <= 1e-6f;

    int y_begin, y_end;
    pixel_rows(std::min(ay, ay + dy) - outer, std::max(ay, ay + dy) + outer, clip, &y_begin,
               &y_end);
    Coverage8 buffer[PANEL_WIDTH];
    for (int y = y_begin; y < y_end; ++y) {
        const float py = float(y) + 0.5f - ay;
        const float qy = py - dy;
        const bool near_a = py * py < outer2, near_b = qy * qy < outer2;
        // The capsule is convex, so its row is one interval: the hull of the band's row and of
        // the end discs' rows.
        Interval row;
        const bool band_row = (!t_rows_bounded || (py * uy >= 0.0f && py * uy <= len)) &&
                              (!n_rows_bounded || std::fabs(py * ux) < outer);
        if (band_row) {
            row.lo = std::max(t_lo0 + py * t_slope, n_lo0 + py * n_slope);
            row.hi = std::min(t_hi0 + py * t_slope, n_hi0 + py * n_slope);
        }
        if (near_a) {
            const float h = std::sqrt(outer2 - py * py);
            row.hull(ax - h, ax + h);
        }
        if (near_b) {
            const float h = std::sqrt(outer2 - qy * qy);
            row.hull(ax + dx - h, ax + dx + h);
        }
        int x_begin, x_end;
        if (!pixel_columns(row, clip, &x_begin, &x_end))
            continue;
        if constexpr (prefetches<Sink>) {
            // A line moves less than a cache line sideways over a few rows.
            if (y + ROWS_AHEAD < y_end)
                sink.prefetch(y + ROWS_AHEAD, x_begin);
        }
        float px = float(x_begin) + 0.5f - ax;
        float n = py * ux - px * uy;
        if (!near_a && !near_b) {
            // Away from the caps the band bounds the row, so every pixel lies along the segment
            // and its distance is |n|.
            if constexpr (accepts_four<Sink>) {
                if (x_end - x_begin <= 4) {
                    uint32_t four = 0;
                    for (int i = 0; i < x_end - x_begin; ++i, n -= uy)
                        four |= uint32_t(coverage_of(outer - std::fabs(n))) << (8 * i);
                    sink.span_of_four(y, x_begin, x_end, four);
                    continue;
                }
            }
            for (int x = x_begin; x < x_end; ++x, n -= uy) {
                buffer[x - x_begin] = coverage_of(outer - std::fabs(n));
            }
            sink.span(y, x_begin, x_end, buffer);
            continue;
        }
        float t = px * ux + py * uy;
        for (int x = x_begin; x < x_end; ++x, px += 1.0f, t += ux, n -= uy) {
            float d;
            if (t <= 0.0f) {
                d = std::sqrt(px * px + py * py);
            } else if (t >= len) {
                const float qx = px - dx;
                d = std::sqrt(qx * qx + qy * qy);
            } else {
                d = std::fabs(n);
            }
            buffer[x - x_begin] = coverage_at_distance(r, d);
        }
        sink.span(y, x_begin, x_end, buffer);
    }
}

}  // namespace novixemu::coverage_rows
