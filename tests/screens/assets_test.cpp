// The embedded assets as the coprocessor will inflate them: sizes, layouts and the artwork's
// bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/digit_font.h"
#include "assets/icon_strip.h"
#include "tools/asset_generator/font_widths.h"

namespace {

// Inflates one zlib stream and insists that it ends exactly at the end of the bytes given.
std::vector<uint8_t> inflate_exactly(const uint8_t* stream, uint32_t size) {
    // Fixed room, well above the largest size expected here (75316). A stream that needs more
    // fails the Z_STREAM_END check below.
    std::vector<uint8_t> out(200000);
    // Zeroing leaves the allocator fields null, which inflateInit reads as a request for zlib's
    // default allocators.
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // With Z_FINISH the whole stream must inflate in this one call. Z_STREAM_END also means that
    // the checksum at the stream's end matched.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A 4-bit bitmap, two pixels per byte, the left one in the high nibble.
struct Bitmap {
    const uint8_t* bytes;
    int width;
    int height;

    // The nibble is chosen by the column alone, which holds only for even widths, where each row
    // starts on a whole byte. With width 54, column 3 of row 1 is pixel 57: byte 28, low nibble.
    // Nothing checks the range, so col and row must lie inside the bitmap.
    int at(int col, int row) const {
        const uint8_t b = bytes[(row * width + col) / 2];
        return col % 2 == 0 ? b >> 4 : b & 0x0F;
    }
};

struct InkBox {
    // The box starts inside out, so the first inked pixel sets all four sides. All four are
    // inclusive, and without ink col1 stays at -1, which is what empty() tests.
    int col0 = 1000, row0 = 1000, col1 = -1, row1 = -1;
    bool any_soft = false;  // a value strictly between 0 and 15
    bool empty() const { return col1 < 0; }
};

InkBox ink_box(const Bitmap& b) {
    InkBox box;
    for (int row = 0; row < b.height; ++row) {
        for (int col = 0; col < b.width; ++col) {
            const int v = b.at(col, row);
            if (v != 0) {
                box.col0 = std::min(box.col0, col);
                box.col1 = std::max(box.col1, col);
                box.row0 = std::min(box.row0, row);
                box.row1 = std::max(box.row1, row);
                box.any_soft = box.any_soft || v != 15;
            }
        }
    }
    return box;
}

class IconStrip : public ::testing::Test {
  protected:
    void SetUp() override {
        strip = inflate_exactly(icon_strip_compressed, icon_strip_compressed_size);
        // Five cells of 32 x 32 pixels at two pixels per byte: 5 * 512 = 2560. A fatal failure
        // here keeps the test body from running, so cell() cannot read past a short strip.
        ASSERT_EQ(strip.size(), 2560u);
    }
    // The bitmap points into `strip` and owns nothing, so it is valid only while the fixture lives
    // and the vector is not resized. n runs from 0 to 4.
    Bitmap cell(int n) const { return {strip.data() + 512 * n, 32, 32}; }
    std::vector<uint8_t> strip;
};

// 0x78 0x9C is the usual zlib header for a 32 KB window and default compression. As
// inflate_exactly accepts no bytes after the stream, the stream's own length is a multiple of
// four, with no padding behind it.
TEST_F(IconStrip, IsOneZlibStreamOfWholeWords) {
    ASSERT_GE(icon_strip_compressed_size, 2);
    EXPECT_EQ(icon_strip_compressed[0], 0x78);
    EXPECT_EQ(icon_strip_compressed[1], 0x9C);
    EXPECT_EQ(icon_strip_compressed_size % 4, 0);
}

TEST_F(IconStrip, CellsKeepTheirInkWithinTheirBounds) {
    struct Case {
        const char* name;
        int col0, row0, col1, row1;
        bool soft;
    };
    const Case cases[] = {
        {"house", 0, 3, 31, 28, true},          {"star", 1, 2, 30, 29, true},
        {"triangle down", 7, 9, 24, 25, false}, {"triangle up", 7, 9, 24, 25, false},
        {"play symbol", 8, 7, 25, 24, true},
    };
    for (int n = 0; n < 5; ++n) {
        const Case& c = cases[n];
        const InkBox box = ink_box(cell(n));
        EXPECT_EQ(box.col0, c.col0) << c.name;
        EXPECT_EQ(box.row0, c.row0) << c.name;
        EXPECT_EQ(box.col1, c.col1) << c.name;
        EXPECT_EQ(box.row1, c.row1) << c.name;
        EXPECT_EQ(box.any_soft, c.soft) << c.name;
    }
}

// Row widths of the down triangle: 18 in row 9, then pairs of rows of 16, 14, ... 2, centred.
int down_triangle_width(int row) {
    if (row < 9 || row > 25) {
        return 0;
    }
    // Integer division gives both rows of a pair the same width: rows 12 and 13 give 16 - 2 * 1 =
    // 14, and rows 24 and 25 give 16 - 2 * 7 = 2.
    return row == 9 ? 18 : 16 - 2 * ((row - 10) / 2);
}

TEST_F(IconStrip, TrianglesArePixelExact) {
    for (int row = 0; row < 32; ++row) {
        const int down = down_triangle_width(row);
        // The up triangle is the down one mirrored within rows 9 to 25: 34 - 25 = 9, so its
        // 18-pixel base lies in row 25.
        const int up = down_triangle_width(34 - row);
        for (int col = 0; col < 32; ++col) {
            // Widths are even, so a row is centred on the border between columns 15 and 16. Width
            // 18 covers columns 7 to 24.
            const bool in_down = down > 0 && col >= 16 - down / 2 && col < 16 + down / 2;
            const bool in_up = up > 0 && col >= 16 - up / 2 && col < 16 + up / 2;
            ASSERT_EQ(cell(2).at(col, row), in_down ? 15 : 0)
                << "down, col " << col << " row " << row;
            ASSERT_EQ(cell(3).at(col, row), in_up ? 15 : 0) << "up, col " << col << " row " << row;
        }
    }
}

// The play symbol's triangle in the cell's pixel coordinates (pixel (col, row) is the square
// [col, col + 1) x [row, row + 1)): its vertical side on x = 8 from y = 7 to y = 25, its tip at
// (26, 16), so that the cell drawn at 226, 197 centres it on the button at 240, 212.
struct Corner {
    double x, y;
};
constexpr Corner PLAY_TRIANGLE[3] = {{8, 7}, {26, 16}, {8, 25}};

// Which side of the triangle's edge from a to b the point lies on: > 0 inside (the triangle runs
// clockwise on screen, y down).
double inside_of_edge(Corner a, Corner b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Wholly inside: all four corners of the pixel inside every edge. Wholly outside: all four
// outside one edge, or the pixel beside the triangle's bounds (separating axes of two convex
// shapes).
enum class Overlap { inside, outside, edge };
Overlap overlap_of_pixel(int col, int row) {
    if (col + 1 <= 8 || col >= 26 || row + 1 <= 7 || row >= 25) {
        return Overlap::outside;
    }
    const double xs[2] = {double(col), double(col + 1)};
    const double ys[2] = {double(row), double(row + 1)};
    bool inside_all = true;
    for (int e = 0; e < 3; ++e) {
        const Corner a = PLAY_TRIANGLE[e], b = PLAY_TRIANGLE[(e + 1) % 3];
        int corners_inside = 0;
        for (double x : xs) {
            for (double y : ys) {
                corners_inside += inside_of_edge(a, b, x, y) >= 0 ? 1 : 0;
            }
        }
        if (corners_inside == 0) {
            return Overlap::outside;
        }
        inside_all = inside_all && corners_inside == 4;
    }
    return inside_all ? Overlap::inside : Overlap::edge;
}

// Solid inside the triangle, nothing outside it (no stray pixel anywhere in the cell), and its
// slanted edges smoothed in every row they cross.
TEST_F(IconStrip, PlaySymbolIsASmoothTriangleOnTheButton) {
    for (int row = 0; row < 32; ++row) {
        int soft_in_row = 0;
        for (int col = 0; col < 32; ++col) {
            const int value = cell(4).at(col, row);
            switch (overlap_of_pixel(col, row)) {
                case Overlap::inside:
                    ASSERT_EQ(value, 15) << "col " << col << " row " << row;
                    break;
                case Overlap::outside:
                    ASSERT_EQ(value, 0) << "col " << col << " row " << row;
                    break;
                case Overlap::edge:
                    soft_in_row += value > 0 && value < 15 ? 1 : 0;
                    break;
            }
        }
        if (row >= 7 && row <= 24) {
            EXPECT_GE(soft_in_row, 2) << "row " << row << ": the slanted edge is hard";
        }
    }
}

class DigitFont : public ::testing::Test {
  protected:
    // 27 bytes per row (54 pixels, two per byte) times 87 rows.
    static constexpr int CELL_BYTES = 2349;
    void SetUp() override {
        font = inflate_exactly(digit_font_compressed, digit_font_compressed_size);
        // 148 bytes of widths and metrics, then 32 cells: 148 + 32 * 2349 = 75316.
        ASSERT_EQ(font.size(), 75316u);
    }
    // Puts the value together byte by byte, least significant first, so the result does not depend
    // on the host's byte order or alignment.
    uint32_t u32(size_t at) const {
        return uint32_t(font[at]) | uint32_t(font[at + 1]) << 8 | uint32_t(font[at + 2]) << 16 |
               uint32_t(font[at + 3]) << 24;
    }
    // Cells exist for codes 32 to 63 only; any other code points outside the font. '8' is code 56,
    // so its cell starts at 148 + 2349 * 24 = 56524.
    Bitmap glyph(int code) const { return {font.data() + 148 + CELL_BYTES * (code - 32), 54, 87}; }
    std::vector<uint8_t> font;
};

TEST_F(DigitFont, MetricBlockDescribesTheCells) {
    EXPECT_EQ(digit_font_compressed[0], 0x78);
    EXPECT_EQ(digit_font_compressed[1], 0x9C);
    EXPECT_EQ(u32(128), 2u) << "format: 4 bits per pixel";
    EXPECT_EQ(u32(132), 27u) << "line stride";
    EXPECT_EQ(u32(136), 54u) << "cell width";
    EXPECT_EQ(u32(140), 87u) << "cell height";
    EXPECT_EQ(u32(144), 0xFFFEDAF4u) << "glyph-data pointer";
    // The pointer is where a cell for code 0 would start, 75020 bytes before the font, held as a
    // wrapped unsigned value. Adding 32 cells (75168 bytes) wraps round to 148, the first real
    // cell; 64 cells lead to the font's end.
    EXPECT_EQ(u32(144) + 32 * CELL_BYTES, 148u);
    EXPECT_EQ(u32(144) + 64 * CELL_BYTES, 75316u);
}

// The inflated font holds the generator's widths, and the ones the read-outs are laid out with
// are those of the design: every digit 46 pixels, the decimal point 16.
TEST_F(DigitFont, WidthTableHoldsEveryCode) {
    for (int code = 0; code < 128; ++code) {
        EXPECT_EQ(font[size_t(code)], FONT_WIDTHS[size_t(code)]) << "code " << code;
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_EQ(font[size_t(digit)], 46) << digit;
    }
    EXPECT_EQ(font[size_t('.')], 16);
}

TEST_F(DigitFont, CellsOfSpaceAndQuestionMarkAreEmptyAndAllOthersInked) {
    for (int code = 32; code < 64; ++code) {
        const InkBox box = ink_box(glyph(code));
        EXPECT_EQ(box.empty(), code == 32 || code == 63) << "code " << code;
    }
}

TEST_F(DigitFont, DigitsAndPointKeepTheirInkInsideTheirBounds) {
    for (int code = '0'; code <= '9'; ++code) {
        const InkBox box = ink_box(glyph(code));
        EXPECT_GE(box.col0, 4) << char(code);
        // Digits advance by 46 pixels, so ink up to column 45 cannot run into the next character's
        // cell.
        EXPECT_LE(box.col1, 45) << char(code);
        EXPECT_GE(box.row0, 17) << char(code);
        EXPECT_LE(box.row1, 73) << char(code);
        EXPECT_TRUE(box.any_soft) << char(code) << " has no anti-aliased edge";
    }
    const InkBox point = ink_box(glyph('.'));
    EXPECT_GE(point.col0, 3);
    EXPECT_LE(point.col1, 13);
    EXPECT_GE(point.row0, 65);
    EXPECT_LE(point.row1, 73);
}

// Seven separate segments: the 8 has ink in each segment's middle and none where two segments
// meet, and the 1 only on its right-hand pair.
TEST_F(DigitFont, SegmentsAreSeparate) {
    const Bitmap eight = glyph('8');
    const Bitmap one = glyph('1');
    // Upright positions in the digit's box, moved right by the glyphs' slant of 0.12 per row above
    // the baseline at row 73.
    auto slanted = [](double x, double y) { return int(x + (73 - y) * 0.12); };
    struct Spot {
        const char* name;
        double x, y;
        bool in_eight, in_one;
    };
    const Spot spots[] = {
        {"a", 21.75, 21.5, true, false},
        {"b", 35.5, 33.5, true, true},
        {"c", 35.5, 57.5, true, true},
        {"d", 21.75, 69.5, true, false},
        {"e", 8, 57.5, true, false},
        {"f", 8, 33.5, true, false},
        {"g", 21.75, 45.5, true, false},
        {"centre of the top half", 21.75, 33.5, false, false},
        {"a meets b", 38.5, 18.5, false, false},
        {"g meets e and f", 5, 45.5, false, false},
    };
    for (const Spot& s : spots) {
        const int col = slanted(s.x, s.y), row = int(s.y);
        EXPECT_EQ(eight.at(col, row) == 15, s.in_eight) << "8, " << s.name;
        EXPECT_EQ(one.at(col, row) == 15, s.in_one) << "1, " << s.name;
        // The comparison with 15 counts a soft pixel as not inked, so the gaps of the 8 must also
        // be exactly 0.
        if (!s.in_eight) {
            EXPECT_EQ(eight.at(col, row), 0) << "8, " << s.name;
        }
    }
}

}  // namespace
