/*
 * Turns outlines into 4-bit pixel intensities and builds the outlines that drawings are made of.
 * For a pixel, shapes whose bounding box misses it are dropped; each sample point is then tested
 * against the rest in drawing order, and the count of inked samples is scaled to 0..15. The
 * builders return plain polygons, which can be sheared before sampling.
 */
#include "coverage.h"

#include <algorithm>
#include <cmath>

namespace artwork {
namespace {

constexpr int SAMPLES_PER_AXIS = 16;

struct Bounds {
    double x0, y0, x1, y1;
};

// The polygon needs at least one point, as polygon[0] seeds the box.
Bounds bounds_of(const Polygon& polygon) {
    Bounds b{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
    for (const Point& p : polygon) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Nonzero winding rule, so that overlapping or self-touching outlines still fill solidly.
bool contains(const Polygon& polygon, double x, double y) {
    int winding = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        // Both branches count edges crossing the ray that runs right from the point: +1 going
        // down, -1 going up. An edge includes its upper end but not its lower one, so a vertex
        // shared by two edges is not counted twice and horizontal edges drop out.
        const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && side > 0) {
                ++winding;
            }
        } else if (b.y <= y && side < 0) {
            --winding;
        }
    }
    return winding != 0;
}

}  // namespace

uint8_t pixel_coverage(const Drawing& drawing, int col, int row) {
    std::vector<const Shape*> near;
    for (const Shape& shape : drawing) {
        const Bounds b = bounds_of(shape.polygon);
        if (b.x1 > col && b.x0 < col + 1 && b.y1 > row && b.y0 < row + 1) {
            near.push_back(&shape);
        }
    }
    if (near.empty()) {
        return 0;
    }
    int inked = 0;
    for (int sy = 0; sy < SAMPLES_PER_AXIS; ++sy) {
        const double y = row + (sy + 0.5) / SAMPLES_PER_AXIS;
        for (int sx = 0; sx < SAMPLES_PER_AXIS; ++sx) {
            const double x = col + (sx + 0.5) / SAMPLES_PER_AXIS;
            bool ink = false;
            for (const Shape* shape : near) {
                if (contains(shape->polygon, x, y)) {
                    ink = !shape->erases;
                }
            }
            inked += ink ? 1 : 0;
        }
    }
    constexpr int total = SAMPLES_PER_AXIS * SAMPLES_PER_AXIS;
    // Adding half the total rounds to nearest: 128 of 256 samples give (1920 + 128) / 256 = 8.
    return uint8_t((inked * 15 + total / 2) / total);
}

Polygon bevelled_bar(Point p0, Point p1, double thickness) {
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const double h = thickness / 2;
    // u runs along the bar and n across it, both half the thickness long, so u + n makes the
    // 45-degree bevel. p0 and p1 must differ, as length is a divisor.
    const Point u{(p1.x - p0.x) / length * h, (p1.y - p0.y) / length * h};
    const Point n{-u.y, u.x};
    return {p0, {p0.x + u.x + n.x, p0.y + u.y + n.y}, {p1.x - u.x + n.x, p1.y - u.y + n.y},
            p1, {p1.x - u.x - n.x, p1.y - u.y - n.y}, {p0.x + u.x - n.x, p0.y + u.y - n.y}};
}

Polygon bevelled_block(double x0, double y0, double x1, double y1, double bevel) {
    return {{x0 + bevel, y0}, {x1 - bevel, y0}, {x1, y0 + bevel}, {x1, y1 - bevel},
            {x1 - bevel, y1}, {x0 + bevel, y1}, {x0, y1 - bevel}, {x0, y0 + bevel}};
}

Polygon rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Polygon sheared(const Polygon& polygon, double slant, double base_y) {
    Polygon out = polygon;
    for (Point& p : out) {
        // With slant 0.12 and base_y 73, a point at y = 23 moves right by 6.
        p.x += (base_y - p.y) * slant;
    }
    return out;
}

}  // namespace artwork
