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

// A sink may also blend a shape's groups of four with its paint worked out once: rows_of_four
// (see SolidPainter) hands the walk a function four(y, x, coverage) for groups inside the frame.
template <typename Sink>
inline constexpr bool blends_rows_of_four = requires(const Sink& s) {
    s.rows_of_four([](const auto&) {});
};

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
    // The edges four pixels at a time: the same single operations per pixel as one at a time,
    // so the same coverage.
    const auto edge = [&](float dy2) {
        return [=](int x) {
            using namespace lanes;
            const Float4 dx = counting_from(float(x) + 0.5f - cx);
            return coverage_bytes(splat(outer) - sqrt(dx * dx + splat(dy2)));
        };
    };
    // The rows' bounds and the coverage of edges of at most four pixels first, in a loop of
    // their own whose square roots do not wait for the blends: a disc's columns, and the solid
    // middle, where d <= r - 0.5 needs no per-pixel distance (empty where solid_begin ==
    // solid_end). Four rows share the square roots of their bounds, and a row whose edges are
    // two pixels or less those of its edges; each lane does what one row, one pixel, would.
    struct DiscRow {
        int16_t x_begin, x_end, solid_begin, solid_end;
        uint32_t left, right;  // the edges' coverage where they fit a group of four
    };
    DiscRow rows[PANEL_HEIGHT + 3];
    using namespace lanes;
    for (int y4 = y_begin; y4 < y_end; y4 += 4) {
        const Float4 dy4 = counting_from(float(y4) + 0.5f - cy);
        const Float4 dy2_4 = dy4 * dy4;
        const Float4 half4 = sqrt(splat(outer * outer) - dy2_4);
        const Float4 h4 = sqrt(splat(inner * inner) - dy2_4);
        for (int i = 0; i < 4; ++i) {
            DiscRow& row = rows[y4 + i - y_begin];
            row = {0, 0, 0, 0, 0, 0};
            const float dy2 = lane(dy2_4, i);
            if (dy2 >= outer * outer)
                continue;
            const float half = lane(half4, i);
            int x_begin, x_end;
            if (!pixel_columns({cx - half, cx + half}, clip, &x_begin, &x_end))
                continue;
            int solid_begin = x_end, solid_end = x_end;
            if (inner > 0.0f && dy2 < inner * inner) {
                const float h = lane(h4, i);
                int sb = std::max(x_begin, ceil_int(cx - h - 0.5f));
                int se = std::min(x_end, floor_int(cx + h - 0.5f) + 1);
                if (sb < se) {
                    solid_begin = sb;
                    solid_end = se;
                }
            }
            row = {
                int16_t(x_begin), int16_t(x_end), int16_t(solid_begin), int16_t(solid_end), 0, 0};
            // Both edges' groups, wasted on a wider edge (those rows work theirs out below).
            const auto at = edge(dy2);
            row.left = at(x_begin) & first_bytes(std::min(solid_begin - x_begin, 4));
            row.right = at(solid_end) & first_bytes(std::min(x_end - solid_end, 4));
        }
    }
    with_groups_of_four<true>(sink, [&](const auto& four) {
        for (int y = y_begin; y < y_end; ++y) {
            const DiscRow& row = rows[y - y_begin];
            const auto at = [&](int x) {
                const float dy = float(y) + 0.5f - cy;
                return edge(dy * dy)(x);
            };
            // An edge of one group takes the coverage worked out above.
            const auto side = [&](int from, int to, uint32_t coverage)
                __attribute__((always_inline)) {
                if (from >= to)
                    return;
                if constexpr (!std::is_same_v<std::decay_t<decltype(four)>, std::nullptr_t>) {
                    if (to - from <= 4 && from + 4 <= PANEL_WIDTH) {
                        four(y, from, coverage);
                        return;
                    }
                }
                if (to - from <= 4) {
                    emit_groups(sink, four, y, from, to, to, [=](int) { return coverage; });
                } else {
                    emit_groups(sink, four, y, from, to, to, at);
                }
            };
            side(row.x_begin, row.solid_begin, row.left);
            if (row.solid_begin < row.solid_end)
                sink.span(y, row.solid_begin, row.solid_end, nullptr);
            side(row.solid_end, row.x_end, row.right);
        }
    });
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
    // Between the caps a pixel's coverage depends only on its signed distance n from the axis,
    // n = (py ux - px uy), which is linear in the pixel's fine coordinates: in integers of
    // 1 / (255 x 2^16) pixel it is exact, needs no rounding per row, and coverage is
    // (255 x 2^16 x outer + 2^15 - |n|) >> 16. Lanes of 32 bits reach 128 pixels from the axis;
    // a capsule wider than that works out every row in floats, as the rows near the caps are.
    static constexpr int AXIS_SHIFT = 16;
    static constexpr double AXIS_UNITS_PER_FINE = 255.0 * (1 << AXIS_SHIFT) / FINE_PER_PIXEL;
    // Both units fit 32 bits: |ux|, |uy| <= 1 is at most 255 x 2^12 n units per fine unit.
    bool integer_axis;
    int32_t a_x_16ths, a_y_16ths;
    int32_t axis_ux, axis_uy;  // ux and uy in n units per fine unit
    int32_t axis_outer;        // 255 x 2^16 x outer + 2^15

    CapsuleGeometry(FinePoint a, FinePoint b, int32_t radius_16ths) {
        ax = fine_to_pixels(a.x_16ths);
        ay = fine_to_pixels(a.y_16ths);
        dx = fine_to_pixels(b.x_16ths - a.x_16ths);
        dy = fine_to_pixels(b.y_16ths - a.y_16ths);
        len = std::sqrt(dx * dx + dy * dy);
        outer = fine_to_pixels(radius_16ths) + 0.5f;
        // Two divisions that do not wait for each other, so they overlap: a line's set-up
        // costs as much as a few of its rows.
        const float inv_len = 1.0f / len;
        const float inv_dy = dy != 0.0f ? 1.0f / dy : 0.0f;
        ux = dx * inv_len;
        uy = dy * inv_len;
        n_lo0 = -UNBOUNDED, n_hi0 = UNBOUNDED, n_slope = 0.0f;
        if (dy != 0.0f) {
            const float reach = std::fabs(outer * len * inv_dy);  // outer / |uy|
            n_slope = dx * inv_dy;
            n_lo0 = ax - reach;
            n_hi0 = ax + reach;
        }
        a_x_16ths = a.x_16ths;
        a_y_16ths = a.y_16ths;
        const auto to_axis_units = [](float unit) {
            const double v = double(unit) * AXIS_UNITS_PER_FINE;
            return int32_t(v + (v >= 0.0 ? 0.5 : -0.5));
        };
        axis_ux = to_axis_units(ux);
        axis_uy = to_axis_units(uy);
        // outer x 255 x 2^16 in exact integers: outer is (radius + 8) sixteenths.
        const int64_t outer_units =
            int64_t(radius_16ths + FINE_PER_PIXEL / 2) * 255 * ((1 << AXIS_SHIFT) / FINE_PER_PIXEL);
        integer_axis = radius_16ths + FINE_PER_PIXEL / 2 < 120 * FINE_PER_PIXEL;
        axis_outer = integer_axis ? int32_t(outer_units + (1 << (AXIS_SHIFT - 1))) : 0;
    }

    // Coverage of four pixels of a row by their distance to the axis alone, the first at n.
    uint32_t axis_coverage_from(int32_t n) const {
        return axis_coverage(n, axis_uy * FINE_PER_PIXEL, axis_outer);
    }
    // The same with the pixel-to-pixel step of n and axis_outer given.
    static uint32_t axis_coverage(int32_t n, int32_t step, int32_t outer) {
        return lanes::saturated_bytes(axis_coverage_lanes(n, step, outer));
    }
    // That coverage before it is clamped to 0..255, lanes of 32 bits.
    static lanes::Int4 axis_coverage_lanes(int32_t n, int32_t step, int32_t outer) {
        using namespace lanes;
        return minus_shifted(outer, abs(stepping_down(n, step)), AXIS_SHIFT);
    }

    // |n| of four pixel centres starting at column x in the row py below a: the distance to the
    // axis, which is the distance to the segment wherever the projection lies on it.
    lanes::Float4 axis_distance(lanes::Float4 px, float py) const {
        using namespace lanes;
        return abs(splat(py * ux) - px * splat(uy));
    }
    uint32_t coverage_of_four(lanes::Float4 distance) const {
        return lanes::coverage_bytes(lanes::splat(outer) - distance);
    }
};

// Where a fraction of a pixel of slack costs nothing: the row bounds below are carried in
// fixed point, coverage is worked out exactly, so the bounds are widened by this much and the
// pixels they take in beyond the shape simply come out 0.
inline constexpr float BOUND_SLACK = 1.0f / 64;

// The span of each row of a capsule, walked from the top. The whole capsule lies within `outer`
// of its axis and within its bounding box, so a row's pixels lie in that band's span of the
// row, cut to the box: exact between the caps, a pixel or two of coverage 0 wider near them.
//
// From one row to the next the band's bounds move by n_slope and the axis distance of a column
// by a fixed step, so both are carried along rather than worked out anew: the bounds in fixed
// point, the distance in exact integers. All of it is 32 bits wide, so that a 32-bit build keeps
// the walk in registers too rather than in 64-bit pairs on the stack.
//
// Why 32 bits are enough:
// - The bounds have 16 fraction bits and are carried when they stay within 2^14 pixels over
//   the walked rows (they move linearly, so the first and the last row tell; the step past the
//   last stays within 2^15 pixels, inside the 32 bits). That holds for every line with rows
//   between its caps: those rows exist only when |dy| >= 2 outer, so the band reaches
//   outer / |uy| = outer len / |dy| <= len / 2 <= 1449 pixels either side of the axis, whose
//   slope |dx / dy| <= |dx| / (2 outer) takes it at most 1.5 |dx| <= 3072 pixels beyond the
//   segment's columns (|x| <= 1024, the range of a fine vertex) in the rows of the caps. Only a
//   line too flat to have such rows can have a band reaching farther; its rows then take the
//   bounding box alone, which holds the capsule as well. The start and the slope are rounded
//   to half a unit, 2^-17 pixel, so over the panel's 272 rows the bounds drift by less than
//   0.003 pixel, far inside the slack.
// - n is carried modulo 2^32: at a row's column 0 it may be far larger, but at the columns of
//   the band it fits 32 bits (see CapsuleGeometry), and wrapping two's-complement sums give
//   exactly its low 32 bits there.
struct CapsuleRowWalk {
    // Centres strictly inside (lo, hi) are x_begin = floor(lo - 0.5) + 1 to x_end =
    // ceil(hi - 0.5) = -floor(0.5 - hi). The walk carries lo - 0.5 and 0.5 - hi, where floor is
    // a shift: integer registers only, and no conversions per row.
    static constexpr int FRACTION_BITS = 16;
    static constexpr double FIXED_RANGE = 1 << 14;  // pixels
    int32_t lo_fixed, hi_negated_fixed, slope_fixed;
    int x_begin_min, x_end_max;  // the clip and the bounding box
    uint32_t n_row;              // n at column 0 of the row, modulo 2^32
    uint32_t n_row_step, n_column_step;
    float py;  // the row's centre below a

    static int32_t to_fixed(double v) {
        const double scaled = v * double(1 << FRACTION_BITS);
        return int32_t(scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    }
    // floor(v) for |v| < 2^30, for the bounds worked out once.
    static int floor_of(double v) {
        const int i = int(v);
        return i - (double(i) > v);
    }

    CapsuleRowWalk(const CapsuleGeometry& g, int y_begin, int y_end, const ClipRect& clip) {
        const double box_lo = double(std::min(g.ax, g.ax + g.dx)) - g.outer - BOUND_SLACK;
        const double box_hi = double(std::max(g.ax, g.ax + g.dx)) + g.outer + BOUND_SLACK;
        x_begin_min = std::max(clip.x0, floor_of(std::max(box_lo, -1.0e6) - 0.5) + 1);
        x_end_max = std::min(clip.x1, -floor_of(0.5 - std::min(box_hi, 1.0e6)));
        // lo - 0.5 and 0.5 - hi of the band in the row py below a.
        const double slope = g.n_slope;
        const auto low_edge = [&](double py_row) {
            return double(g.n_lo0) + py_row * slope - BOUND_SLACK - 0.5;
        };
        const auto high_edge_negated = [&](double py_row) {
            return 0.5 - (double(g.n_hi0) + py_row * slope + BOUND_SLACK);
        };
        const double py_first = double(y_begin) + 0.5 - double(g.ay);
        const double py_last = py_first + double(std::max(y_end - y_begin - 1, 0));
        const auto near = [](double v) { return std::fabs(v) < FIXED_RANGE; };
        if (near(slope) && near(low_edge(py_first)) && near(low_edge(py_last)) &&
            near(high_edge_negated(py_first)) && near(high_edge_negated(py_last))) {
            lo_fixed = to_fixed(low_edge(py_first));
            hi_negated_fixed = to_fixed(high_edge_negated(py_first));
            slope_fixed = to_fixed(slope);
        } else {
            // The box's columns, the same in every row.
            lo_fixed = to_fixed(double(x_begin_min) - 2.0);
            hi_negated_fixed = to_fixed(-double(x_end_max) - 2.0);
            slope_fixed = 0;
        }
        n_row = uint32_t(y_begin * FINE_PER_PIXEL + 8 - g.a_y_16ths) * uint32_t(g.axis_ux) -
                uint32_t(8 - g.a_x_16ths) * uint32_t(g.axis_uy);
        n_row_step = uint32_t(FINE_PER_PIXEL * g.axis_ux);
        n_column_step = uint32_t(FINE_PER_PIXEL * g.axis_uy);
        py = float(py_first);
    }
    // The current row's columns; false when it has none.
    bool columns(int* x_begin, int* x_end) const {
        *x_begin = std::max(x_begin_min, (lo_fixed >> FRACTION_BITS) + 1);
        *x_end = std::min(x_end_max, -(hi_negated_fixed >> FRACTION_BITS));
        return *x_begin < *x_end;
    }
    // n of the current row's pixel x.
    int32_t axis_n(int x) const { return int32_t(n_row - uint32_t(x) * n_column_step); }
    void next_row() {
        py += 1.0f;
        lo_fixed += slope_fixed;
        hi_negated_fixed -= slope_fixed;
        n_row += n_row_step;
    }
    // next_row() `rows` times over.
    void advance(int rows) {
        py += float(rows);
        lo_fixed += rows * slope_fixed;
        hi_negated_fixed -= rows * slope_fixed;
        n_row += uint32_t(rows) * n_row_step;
    }
};

// Hands the row's groups of four, each with its coverage from coverage_at(x), to the sink: to
// `four` (see blends_rows_of_four) where the sink gave one and the group lies inside the frame,
// else through span_of_four or as one span. Groups are cut at `limit`: the clip where past
// x_end a group's pixels lie outside the shape and come out 0 by themselves, x_end itself where
// other pixels follow.
template <typename Sink, typename Four, typename CoverageAt>
inline void emit_groups(Sink& sink, const Four& four, int y, int x_begin, int x_end, int limit,
                        CoverageAt coverage_at) {
    Coverage8 buffer[PANEL_WIDTH + 4];
    for (int x = x_begin; x < x_end; x += 4) {
        uint32_t word = coverage_at(x);
        if (x + 4 > limit)
            word &= lanes::first_bytes(limit - x);
        if constexpr (!std::is_same_v<Four, std::nullptr_t>) {
            // A group the shape does not reach (the rows near a line's caps take in a pixel or
            // two beyond it) would blend to what is there already.
            if (word == 0)
                continue;
            if (x + 4 <= PANEL_WIDTH) {
                four(y, x, word);
                continue;
            }
        }
        if constexpr (accepts_four<Sink>) {
            sink.span_of_four(y, x, std::min(x + 4, x_end), word);
        } else {
            std::memcpy(buffer + (x - x_begin), &word, 4);
        }
    }
    if constexpr (!accepts_four<Sink>)
        sink.span(y, x_begin, x_end, buffer);
}

// Calls body(four) with the sink's blend of groups of four, or with nullptr where it has none;
// FetchAhead as for SolidPainter::rows_of_four.
template <bool FetchAhead, typename Sink, typename Body>
inline void with_groups_of_four(Sink& sink, Body&& body) {
    if constexpr (blends_rows_of_four<Sink>) {
        sink.template rows_of_four<FetchAhead>(body);
    } else {
        body(nullptr);
    }
}

// A row near an end: each pixel takes the distance to that end where its projection falls
// beyond the segment, and the distance to the axis elsewhere.
template <typename Sink, typename Four>
inline void capsule_cap_row(const CapsuleGeometry& g, const CapsuleRowWalk& walk, int y,
                            const ClipRect& clip, Sink& sink, const Four& four) {
    using namespace lanes;
    int x_begin, x_end;
    if (!walk.columns(&x_begin, &x_end))
        return;
    const float py = walk.py, qy = py - g.dy;
    emit_groups(sink, four, y, x_begin, x_end, clip.x1, [&](int x) {
        const Float4 px = counting_from(float(x) + 0.5f - g.ax);
        const Float4 t = px * splat(g.ux) + splat(py * g.uy);
        const Mask4 before = t <= splat(0.0f), after = t >= splat(g.len);
        // One square root for both ends: the offset to a before the segment, to b after it.
        const Float4 ex = select(before, px, px - splat(g.dx));
        const Float4 ey2 = select(before, splat(py * py), splat(qy * qy));
        const Float4 d = select(before | after, sqrt(ex * ex + ey2), g.axis_distance(px, py));
        return g.coverage_of_four(d);
    });
}

// The rows between the ends, at least `outer` from both, where every pixel's distance to the
// segment is its distance to the axis.
//
// Most of a line's rows are here, so this loop is a function of its own, with its own copies of
// the walk and of the blend, which the frame's stores cannot alias: the compiler keeps them in
// registers.
template <typename Sink, typename Four>
__attribute__((noinline)) void capsule_band_rows(const CapsuleGeometry& g, CapsuleRowWalk& walk,
                                                 int y_begin, int y_band_end, const ClipRect& clip,
                                                 Sink& sink, const Four& four_in) {
    const ClipRect bounds = clip;
    if constexpr (!std::is_same_v<Four, std::nullptr_t>) {
        const Four four = four_in;
        const int x_last = bounds.x1 - 4, x_begin_min = walk.x_begin_min,
                  x_end_max = walk.x_end_max;
        const int32_t slope = walk.slope_fixed;
        const uint32_t n_row_step = walk.n_row_step, n_column_step = walk.n_column_step;
        const int32_t step = g.axis_uy * FINE_PER_PIXEL, outer = g.axis_outer;
        int32_t lo = walk.lo_fixed, hi_negated = walk.hi_negated_fixed;
        uint32_t n_row = walk.n_row;
        for (int y = y_begin; y < y_band_end;
             ++y, lo += slope, hi_negated -= slope, n_row += n_row_step) {
            const int x_begin = std::max(x_begin_min, (lo >> CapsuleRowWalk::FRACTION_BITS) + 1);
            const int x_end = std::min(x_end_max, -(hi_negated >> CapsuleRowWalk::FRACTION_BITS));
            if (x_begin >= x_end)
                continue;
            // A thin line's row is one group of four inside the clip; wider rows are rare.
            if (x_end - x_begin <= 4 && x_begin <= x_last) [[likely]] {
                const int32_t n = int32_t(n_row - uint32_t(x_begin) * n_column_step);
                four(y, x_begin, CapsuleGeometry::axis_coverage_lanes(n, step, outer));
                continue;
            }
            CapsuleRowWalk row = walk;
            row.n_row = n_row;
            emit_groups(sink, four, y, x_begin, x_end, bounds.x1,
                        [&](int x) { return g.axis_coverage_from(row.axis_n(x)); });
        }
        walk.advance(y_band_end - y_begin);
    } else {
        for (int y = y_begin; y < y_band_end; ++y, walk.next_row()) {
            int x_begin, x_end;
            if (walk.columns(&x_begin, &x_end)) {
                emit_groups(sink, nullptr, y, x_begin, x_end, bounds.x1,
                            [&](int x) { return g.axis_coverage_from(walk.axis_n(x)); });
            }
        }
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
    // The rows between the caps, in exact fine units: centres 16y + 8 at least outer below the
    // upper end and above the lower one.
    const int32_t outer_16ths = radius_16ths + FINE_PER_PIXEL / 2;
    const int32_t top = std::min(a.y_16ths, b.y_16ths), bottom = std::max(a.y_16ths, b.y_16ths);
    int band_begin = std::clamp(fine_ceil_pixel(top + outer_16ths - 8), y_begin, y_end);
    int band_end = std::clamp(fine_floor_pixel(bottom - outer_16ths - 8) + 1, band_begin, y_end);
    if (!g.integer_axis)
        band_begin = band_end = y_end;
    CapsuleRowWalk walk(g, y_begin, y_end, clip);
    with_groups_of_four<false>(sink, [&](const auto& four) {
        int y = y_begin;
        for (; y < band_begin; ++y, walk.next_row())
            capsule_cap_row(g, walk, y, clip, sink, four);
        if (y < band_end)
            capsule_band_rows(g, walk, y, band_end, clip, sink, four);
        for (y = band_end; y < y_end; ++y, walk.next_row())
            capsule_cap_row(g, walk, y, clip, sink, four);
    });
}

}  // namespace novixemu::coverage_rows
