#include "artwork.h"

#include <array>
#include <cmath>
#include <numbers>

#include "coverage.h"
#include "font_widths.h"

namespace artwork {
namespace {

// A 4-bit picture, one byte per pixel, before packing.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint8_t& at(int col, int row) { return pixels[size_t(row) * size_t(width) + size_t(col)]; }
};

Picture render(const Drawing& drawing, int width, int height) {
    Picture picture(width, height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            picture.at(col, row) = pixel_coverage(drawing, col, row);
        }
    }
    return picture;
}

// Two pixels per byte, the left one in the high nibble; the width is even.
void pack_into(Picture& picture, std::vector<uint8_t>& out) {
    for (int row = 0; row < picture.height; ++row) {
        for (int col = 0; col < picture.width; col += 2) {
            out.push_back(uint8_t(picture.at(col, row) << 4 | picture.at(col + 1, row)));
        }
    }
}

void add(Drawing& drawing, Polygon polygon) {
    drawing.push_back({std::move(polygon), false});
}
void erase(Drawing& drawing, Polygon polygon) {
    drawing.push_back({std::move(polygon), true});
}

Picture draw_house() {
    // The roof chevron, the chimney and the body's gable all share the roof's slope of 3/4.
    Drawing d;
    add(d, {{0, 15}, {16, 3}, {32, 15}, {32, 18.5}, {16, 6.5}, {0, 18.5}});
    add(d, rectangle(22.5, 5, 26.5, 10.5));
    add(d, {{5.5, 29}, {5.5, 17.125}, {16, 9.25}, {26.5, 17.125}, {26.5, 29}});
    erase(d, rectangle(13, 20.5, 19, 29));
    return render(d, ICON_SIZE, ICON_SIZE);
}

Picture draw_star() {
    // A regular five-pointed star, top point up, sized so that its points reach rows 2 and 29 and
    // columns 1 and 30.
    constexpr double outer = 15.42;
    const double inner =
        outer * std::sin(std::numbers::pi / 10) / std::sin(7 * std::numbers::pi / 10);
    const Point centre{16, 2 + outer};
    Polygon star;
    for (int i = 0; i < 10; ++i) {
        const double angle = i * std::numbers::pi / 5;
        const double r = i % 2 == 0 ? outer : inner;
        star.push_back({centre.x + r * std::sin(angle), centre.y - r * std::cos(angle)});
    }
    Drawing d;
    add(d, star);
    return render(d, ICON_SIZE, ICON_SIZE);
}

// Solid, hard-edged triangle pointing down: 18 pixels wide in row 9, then two rows each of 16,
// 14, ... 2 pixels, centred on columns 15 and 16.
Picture draw_triangle_down() {
    Picture p(ICON_SIZE, ICON_SIZE);
    for (int col = 7; col <= 24; ++col) {
        p.at(col, 9) = 15;
    }
    for (int k = 0; k < 8; ++k) {
        for (int col = 8 + k; col <= 23 - k; ++col) {
            p.at(col, 10 + 2 * k) = 15;
            p.at(col, 11 + 2 * k) = 15;
        }
    }
    return p;
}

// The down triangle mirrored within its own rows 9..25.
Picture draw_triangle_up() {
    Picture down = draw_triangle_down();
    Picture p(ICON_SIZE, ICON_SIZE);
    for (int row = 9; row <= 25; ++row) {
        for (int col = 0; col < ICON_SIZE; ++col) {
            p.at(col, row) = down.at(col, 34 - row);
        }
    }
    return p;
}

// The play symbol drawn over the title screen's button, smoothed like the rest of the artwork:
// its vertical side on x = 8 from y = 7 to y = 25 and its tip at (26, 16), so that each pixel row
// grows by 2 pixels towards the middle and the triangle's centroid, at x = 14, falls on the
// button's centre when the cell is drawn at 226, 197.
Picture draw_play_symbol() {
    Drawing d;
    add(d, {{8, 7}, {26, 16}, {8, 25}});
    return render(d, ICON_SIZE, ICON_SIZE);
}

// The cell of code 0 would start here: 148 - 32 * 2349, as a 32-bit two's complement value.
constexpr uint32_t FONT_GLYPH_POINTER = 0xFFFEDAF4;

// Glyphs are drawn upright and then slanted: each point moves right by SLANT pixels per pixel
// above the baseline.
constexpr double SLANT = 0.12;
constexpr double BASELINE = 73;

// The box of a seven-segment figure (upright, before the slant) and its segment look: segments
// `thickness` wide, pointed ends bevelled at 45 degrees, `gap` pixels short of where they meet.
struct SegmentFrame {
    double left, right, top, bottom;
    double thickness, gap;
};

constexpr SegmentFrame DIGIT_FRAME = {4.5, 39, 18, 73, 7, 1.5};

// Segment letters: a top, b upper right, c lower right, d bottom, e lower left, f upper left,
// g middle.
void add_segments(Drawing& d, const SegmentFrame& f, const char* segments) {
    const double h = f.thickness / 2;
    const double xl = f.left + h, xr = f.right - h;
    const double yt = f.top + h, ym = (f.top + f.bottom) / 2, yb = f.bottom - h;
    const double g = f.gap;
    for (const char* s = segments; *s != 0; ++s) {
        switch (*s) {
            case 'a':
                add(d, bevelled_bar({xl + g, yt}, {xr - g, yt}, f.thickness));
                break;
            case 'b':
                add(d, bevelled_bar({xr, yt + g}, {xr, ym - g}, f.thickness));
                break;
            case 'c':
                add(d, bevelled_bar({xr, ym + g}, {xr, yb - g}, f.thickness));
                break;
            case 'd':
                add(d, bevelled_bar({xl + g, yb}, {xr - g, yb}, f.thickness));
                break;
            case 'e':
                add(d, bevelled_bar({xl, ym + g}, {xl, yb - g}, f.thickness));
                break;
            case 'f':
                add(d, bevelled_bar({xl, yt + g}, {xl, ym - g}, f.thickness));
                break;
            case 'g':
                add(d, bevelled_bar({xl + g, ym}, {xr - g, ym}, f.thickness));
                break;
            default:
                break;
        }
    }
}

void add_dot(Drawing& d, double x, double y) {
    add(d, bevelled_block(x, y, x + 7, y + 7, 1.5));
}

void add_comma(Drawing& d, double x, double y) {
    add_dot(d, x, y);
    add(d, bevelled_bar({x + 5.5, y + 6}, {x + 0.5, y + 15}, 4));
}

// Square ring with bevelled corners.
void add_ring(Drawing& d, double x0, double y0, double x1, double y1, double wall) {
    add(d, bevelled_block(x0, y0, x1, y1, 3));
    erase(d, bevelled_block(x0 + wall, y0 + wall, x1 - wall, y1 - wall, 1.5));
}

Drawing upright_glyph(int code) {
    static const char* const DIGIT_SEGMENTS[10] = {
        "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};
    Drawing d;
    if (code >= '0' && code <= '9') {
        add_segments(d, DIGIT_FRAME, DIGIT_SEGMENTS[code - '0']);
        return d;
    }
    const double mid = (DIGIT_FRAME.top + DIGIT_FRAME.bottom) / 2;
    switch (code) {
        case '!':
            add(d, bevelled_bar({10, 18}, {10, 58}, 7));
            add_dot(d, 6.5, 66);
            break;
        case '"':
            add(d, bevelled_bar({9, 18}, {9, 32}, 5));
            add(d, bevelled_bar({20, 18}, {20, 32}, 5));
            break;
        case '#':
            add(d, bevelled_bar({16, 22}, {16, 69}, 5));
            add(d, bevelled_bar({32, 22}, {32, 69}, 5));
            add(d, bevelled_bar({6, 36}, {44, 36}, 5));
            add(d, bevelled_bar({4, 56}, {42, 56}, 5));
            break;
        case '$': {
            add_segments(d, DIGIT_FRAME, "afgcd");
            const double cx = (DIGIT_FRAME.left + DIGIT_FRAME.right) / 2;
            add(d, bevelled_bar({cx, 10}, {cx, 17}, 5));
            add(d, bevelled_bar({cx, 74}, {cx, 81}, 5));
            break;
        }
        case '%':
            add_ring(d, 6, 18, 20, 34, 4);
            add_ring(d, 26, 57, 40, 73, 4);
            add(d, bevelled_bar({8, 73}, {38, 18}, 5));
            break;
        case '&':
            add_ring(d, 12, 18, 30, 38, 5);
            add(d, bevelled_bar({28, 37}, {8, 50}, 6));
            add(d, bevelled_bar({8, 50}, {8, 68}, 6));
            add(d, bevelled_bar({10, 70}, {30, 70}, 6));
            add(d, bevelled_bar({15, 37}, {42, 73}, 6));
            add(d, bevelled_bar({33, 52}, {42, 52}, 5));
            break;
        case '\'':
            add(d, bevelled_bar({6, 18}, {6, 32}, 5));
            break;
        case '(':
            add_segments(d, {8, 26, 18, 73, 6, 1.5}, "afed");
            break;
        case ')':
            add_segments(d, {3, 21, 18, 73, 6, 1.5}, "abcd");
            break;
        case '*':
            add(d, bevelled_bar({8, mid}, {36, mid}, 5));
            add(d, bevelled_bar({22, 29}, {22, 62}, 5));
            add(d, bevelled_bar({11, 34}, {33, 57}, 5));
            add(d, bevelled_bar({33, 34}, {11, 57}, 5));
            break;
        case '+':
            add(d, bevelled_bar({6, mid}, {36, mid}, 6));
            add(d, bevelled_bar({21, 30.5}, {21, 60.5}, 6));
            break;
        case ',':
            add_comma(d, 4.5, 62);
            break;
        case '-':
            add(d, bevelled_bar({6, mid}, {36, mid}, 7));
            break;
        case '.':
            add_dot(d, 4.5, 66);
            break;
        case '/':
            add(d, bevelled_bar({6, 73}, {36, 18}, 6));
            break;
        case ':':
            add_dot(d, 5.5, 36);
            add_dot(d, 5.5, 66);
            break;
        case ';':
            add_dot(d, 5.5, 36);
            add_comma(d, 5.5, 62);
            break;
        case '<':
            add(d, bevelled_bar({26, 24}, {7, mid}, 6));
            add(d, bevelled_bar({7, mid}, {26, 67}, 6));
            break;
        case '=':
            add(d, bevelled_bar({6, 37}, {36, 37}, 6));
            add(d, bevelled_bar({6, 54}, {36, 54}, 6));
            break;
        case '>':
            add(d, bevelled_bar({5, 24}, {24, mid}, 6));
            add(d, bevelled_bar({24, mid}, {5, 67}, 6));
            break;
        default:
            break;  // space and '?' stay empty
    }
    return d;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

}  // namespace

std::vector<uint8_t> draw_icon_strip() {
    std::vector<uint8_t> out;
    out.reserve(ICON_COUNT * ICON_CELL_BYTES);
    for (Picture cell : {draw_house(), draw_star(), draw_triangle_down(), draw_triangle_up(),
                         draw_play_symbol()}) {
        pack_into(cell, out);
    }
    return out;
}

std::vector<uint8_t> draw_digit_font() {
    std::vector<uint8_t> out(FONT_WIDTHS.begin(), FONT_WIDTHS.end());
    out.reserve(FONT_BYTES);
    put_u32(out, 2);  // 4 bits per pixel
    put_u32(out, GLYPH_STRIDE);
    put_u32(out, GLYPH_WIDTH);
    put_u32(out, GLYPH_HEIGHT);
    put_u32(out, FONT_GLYPH_POINTER);
    for (int code = FONT_FIRST_CODE; code < FONT_FIRST_CODE + FONT_CELL_COUNT; ++code) {
        Drawing slanted;
        for (const Shape& shape : upright_glyph(code)) {
            slanted.push_back({sheared(shape.polygon, SLANT, BASELINE), shape.erases});
        }
        Picture cell = render(slanted, GLYPH_WIDTH, GLYPH_HEIGHT);
        pack_into(cell, out);
    }
    return out;
}

std::vector<int16_t> make_sine_table() {
    std::vector<int16_t> table;
    for (int i = 0; i < 130; ++i) {
        table.push_back(int16_t(std::trunc(32767.0 * std::sin(i * std::numbers::pi / 256))));
    }
    return table;
}

}  // namespace artwork
