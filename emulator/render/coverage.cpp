/*
 * Turns discs, capsules, edge-above pairs and rounded boxes into rows of coverage handed to the
 * caller's sink. The first two go straight to the walkers of coverage_rows.h; the others bound
 * their rows and columns first, then give emit_computed a function from a pixel's centre x to its
 * coverage. One setup step serves both drawing an edge-above pair and reporting its interior, so
 * the two agree on which rows are fully covered. No state is kept between calls.
 */
#include "render/coverage.h"

#include "render/coverage_rows.h"

namespace novixemu {

using namespace coverage_rows;

void cover_disc(FinePoint centre, int32_t radius_16ths, const ClipRect& clip, CoverageSink& sink) {
    disc(centre, radius_16ths, clip, sink);
}

void cover_capsule(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip,
                   CoverageSink& sink) {
    capsule(a, b, radius_16ths, clip, sink);
}

namespace {

// The columns and rows of an edge-above pair inside a clip, worked out once for drawing it and
// for finding its fully covered part.
struct EdgeAboveRows {
    int col_begin = 0, col_end = 0;
    int interior_end = 0;  // rows [clip.y0, interior_end) are fully covered
    int row_end = 0;       // no row from here on reaches the line
    float ax = 0, ay = 0, slope = 0, cos_angle = 0;
};

// False means no column is covered, and r may then be only partly filled, so callers must test the
// result first. Rejecting equal x here also keeps the slope's division away from zero.
bool edge_above_rows(FinePoint a, FinePoint b, const ClipRect& clip, EdgeAboveRows& r) {
    if (clip.empty() || a.x_16ths == b.x_16ths)
        return false;
    // Left to right order makes dx, and so cos_angle, positive whichever way the pair was given.
    if (a.x_16ths > b.x_16ths)
        std::swap(a, b);
    // Columns whose centre 16x + 8 lies in [a.x, b.x), in exact fine units.
    r.col_begin = std::max(clip.x0, fine_ceil_pixel(a.x_16ths - 8));
    r.col_end = std::min(clip.x1, fine_ceil_pixel(b.x_16ths - 8));
    if (r.col_begin >= r.col_end)
        return false;
    r.ax = fine_to_pixels(a.x_16ths);
    r.ay = fine_to_pixels(a.y_16ths);
    const float dx = fine_to_pixels(b.x_16ths - a.x_16ths);
    const float dy = fine_to_pixels(b.y_16ths - a.y_16ths);
    r.slope = dy / dx;
    r.cos_angle = dx / std::sqrt(dx * dx + dy * dy);
    // Rows whose centres lie at least this far above the line's highest point over the columns
    // are fully covered; no row below its lowest point plus this reaches the line.
    const float half_band = 0.5f / r.cos_angle;
    const float y_at_begin = r.ay + (float(r.col_begin) + 0.5f - r.ax) * r.slope;
    const float y_at_end = r.ay + (float(r.col_end) - 0.5f - r.ax) * r.slope;
    const float line_top = std::min(y_at_begin, y_at_end);
    const float line_bottom = std::max(y_at_begin, y_at_end);
    // For a level line at y = 10 the half band is 0.5, so row_end is 11 and interior_end 10: row 9
    // is full, and row 10 is still computed but gets 0.
    r.row_end = std::min(clip.y1, ceil_int(line_bottom + half_band - 0.5f) + 1);
    r.interior_end = clip.y0;
    while (r.interior_end < r.row_end && float(r.interior_end) + 0.5f <= line_top - half_band)
        ++r.interior_end;
    return true;
}

}  // namespace

void cover_edge_above(FinePoint a, FinePoint b, const ClipRect& clip, CoverageSink& sink) {
    EdgeAboveRows r;
    if (!edge_above_rows(a, b, clip, r))
        return;
    for (int y = clip.y0; y < r.interior_end; ++y)
        sink.span(y, r.col_begin, r.col_end, nullptr);
    for (int y = std::max(clip.y0, r.interior_end); y < r.row_end; ++y) {
        const float yc = float(y) + 0.5f;
        emit_computed(sink, y, r.col_begin, r.col_end, [&](float xc) {
            // The vertical gap to the line times the cosine is the perpendicular distance,
            // positive above the line because y grows downwards.
            const float s = (r.ay + (xc - r.ax) * r.slope - yc) * r.cos_angle;
            return coverage_of(0.5f + s);
        });
    }
}

ClipRect edge_above_interior(FinePoint a, FinePoint b, const ClipRect& clip) {
    EdgeAboveRows r;
    if (!edge_above_rows(a, b, clip, r) || r.interior_end <= clip.y0)
        return {0, 0, 0, 0};
    return {r.col_begin, clip.y0, r.col_end, r.interior_end};
}

void cover_rounded_rect(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip,
                        CoverageSink& sink) {
    if (clip.empty())
        return;
    const float x0 = fine_to_pixels(std::min(a.x_16ths, b.x_16ths));
    const float x1 = fine_to_pixels(std::max(a.x_16ths, b.x_16ths));
    const float y0 = fine_to_pixels(std::min(a.y_16ths, b.y_16ths));
    const float y1 = fine_to_pixels(std::max(a.y_16ths, b.y_16ths));
    const float r = fine_to_pixels(radius_16ths);
    const float outer = r + 0.5f;
    int y_begin, y_end;
    pixel_rows(y0 - outer, y1 + outer, clip, &y_begin, &y_end);
    for (int y = y_begin; y < y_end; ++y) {
        const float yc = float(y) + 0.5f;
        // Negative while the row's centre is between the box's top and bottom, otherwise the
        // distance beyond the nearer one.
        const float qy = std::max(y0 - yc, yc - y1);
        float reach = outer;
        if (qy > 0.0f) {
            if (qy >= outer)
                continue;
            // Half the chord of the corner circle at this row: with outer = 2.5 and qy = 1.5 the
            // row extends 2 pixels past each side. The test above keeps the root's argument
            // positive.
            reach = std::sqrt(outer * outer - qy * qy);
        }
        int x_begin, x_end;
        if (!pixel_columns({x0 - reach, x1 + reach}, clip, &x_begin, &x_end))
            continue;
        emit_computed(sink, y, x_begin, x_end, [&](float xc) {
            const float qx = std::max(x0 - xc, xc - x1);
            float d;
            if (qx > 0.0f || qy > 0.0f) {
                // A negative component must not add distance: qx = 3, qy = -5 gives 3.
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                d = std::sqrt(ox * ox + oy * oy);
            } else {
                d = std::max(qx, qy);
            }
            return coverage_at_distance(r, d);
        });
    }
}

}  // namespace novixemu
