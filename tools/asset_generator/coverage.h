// Anti-aliased coverage of filled polygons, for drawing the program's bitmap artwork.
//
// Coordinates are in pixels of the target bitmap, x to the right and y downward; pixel (col, row)
// is the square [col, col + 1) x [row, row + 1). A drawing is an ordered list of shapes: a sample
// point ends up inked if the last shape that contains it adds ink. Coverage is measured on a
// 16 x 16 grid of sample points per pixel and reported as a 4-bit value, 0 (none) to 15 (full).
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

struct Point {
    double x;
    double y;
};

using Polygon = std::vector<Point>;

struct Shape {
    Polygon polygon;
    bool erases;  // true: the shape removes ink drawn by earlier shapes
};

using Drawing = std::vector<Shape>;

// 4-bit coverage of one pixel, rounded to the nearest sixteenth-step.
uint8_t pixel_coverage(const Drawing& drawing, int col, int row);

// Pointed bar from p0 to p1 with 45-degree bevels: a hexagon `thickness` wide whose two ends come
// to a point exactly at p0 and p1.
Polygon bevelled_bar(Point p0, Point p1, double thickness);

// Axis-aligned block with its four corners cut off by `bevel` pixels.
Polygon bevelled_block(double x0, double y0, double x1, double y1, double bevel);

Polygon rectangle(double x0, double y0, double x1, double y1);

// Moves each point right by `slant` pixels per pixel of height above `base_y`.
Polygon sheared(const Polygon& polygon, double slant, double base_y);

}  // namespace artwork
