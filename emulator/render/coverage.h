// The coverage stage: analytic anti-aliased coverage of the chip's shapes, handed row by row to a
// sink as spans. Nothing here knows about colour, alpha or pixels in memory, so a test can check
// coverage alone.
//
// Contract
// - Coverage is sampled at pixel centres (x + 0.5, y + 0.5): c = clamp(r + 0.5 - d, 0, 1), where d
//   is the distance from the centre to the shape's core (a point, a segment, a box) and r the
//   shape's radius; 8 bits, 255 = fully covered.
// - Every span lies inside the clip rectangle and has x_begin < x_end. Rows come top to bottom;
//   within one call a pixel is reported at most once. coverage == nullptr means 255 for the whole
//   span (the shape's interior), otherwise coverage[i] belongs to pixel x_begin + i and is valid
//   only during the call. The array has room for PANEL_WIDTH - x_begin entries, so a sink may read
//   a whole group of entries past x_end - x_begin; those mean nothing.
// - Pixels of coverage 0 may be left out or reported as 0.
#pragma once

#include <cstdint>

#include "render/fixed_point.h"
#include "render/graphics_state.h"

namespace novixemu {

class CoverageSink {
  public:
    virtual ~CoverageSink() = default;
    virtual void span(int y, int x_begin, int x_end, const Coverage8* coverage) = 0;
};

// A disc of radius radius_16ths / 16 pixels around `centre` (PRIM_POINTS).
void cover_disc(FinePoint centre, int32_t radius_16ths, const ClipRect& clip, CoverageSink& sink);

// A capsule: every point within radius_16ths / 16 pixels of the segment a-b, so round caps
// (PRIM_LINES, PRIM_LINE_STRIP). A segment of length 0 is a disc.
void cover_capsule(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip,
                   CoverageSink& sink);

// PRIM_EDGE_ABOVE for one pair of vertices: every pixel whose centre x lies in [min x, max x) of
// the pair (half-open, so the pairs of a strip share no column) and whose centre lies above the
// line through them, with coverage falling off across the line by the perpendicular distance
// (c = clamp(0.5 + s, 0, 1), s the signed distance above the line). A vertical pair covers no
// column.
void cover_edge_above(FinePoint a, FinePoint b, const ClipRect& clip, CoverageSink& sink);
// The part of that shape inside the clip that is fully covered: its columns, and the rows from
// the clip's top down to (not including) the first row the line's edge reaches. Empty where
// the pair covers nothing there.
ClipRect edge_above_interior(FinePoint a, FinePoint b, const ClipRect& clip);

// PRIM_RECTANGLES: the axis-aligned box with opposite corners a and b, grown by radius_16ths / 16
// pixels with rounded corners. Inside the box the distance counts as negative, so a radius of 0
// still draws a box with fully covered interior and half-covered border pixels.
void cover_rounded_rect(FinePoint a, FinePoint b, int32_t radius_16ths, const ClipRect& clip,
                        CoverageSink& sink);

}  // namespace novixemu
