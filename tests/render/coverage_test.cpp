// The coverage stage on its own: areas through a summing sink, and the sink contract.
#include "render/coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using novixemu::ClipRect;
using novixemu::Coverage8;
using novixemu::FinePoint;

// Sums coverage and checks what every sink may rely on: spans inside the clip, rows in order,
// each pixel at most once.
class SummingSink final : public novixemu::CoverageSink {
  public:
    explicit SummingSink(const ClipRect& clip)
        : clip_(clip), seen_(size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT) {}
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override {
        if (y < clip_.y0 || y >= clip_.y1 || x_begin < clip_.x0 || x_end > clip_.x1 ||
            x_begin >= x_end || y < last_row_) {
            ++contract_violations;
            return;
        }
        last_row_ = y;
        ++spans;
        for (int x = x_begin; x < x_end; ++x) {
            uint8_t& seen = seen_[size_t(y * novixemu::PANEL_WIDTH + x)];
            if (seen)
                ++contract_violations;
            seen = 1;
            sum += (coverage ? coverage[x - x_begin] : 255) / 255.0;
        }
    }
    // The next call may start at the top again; pixels stay counted, so two calls must not
    // cover the same pixel.
    void next_call() { last_row_ = -1; }
    double sum = 0;
    int spans = 0;
    int contract_violations = 0;

  private:
    ClipRect clip_;
    std::vector<uint8_t> seen_;
    int last_row_ = -1;
};

struct AreaCase {
    const char* name;
    FinePoint a;
    FinePoint b;  // equal to a: a disc
    int32_t radius_16ths;
};

// Offsets in 1/16 pixel: on whole pixels, on half pixels and 1/16 off the grid.
constexpr int32_t OFFSETS[] = {0, 8, 1};

TEST(Coverage, DiscAndCapsuleCoverageSumsToTheirAreaAtWholeHalfAndSixteenthOffsets) {
    const AreaCase cases[] = {
        {"button disc r 20", {3840, 3392}, {3840, 3392}, 320},
        {"disc r 5", {1600, 1600}, {1600, 1600}, 80},
        {"horizontal capsule r 1", {800, 800}, {2400, 800}, 16},
        {"steep capsule r 0.625 (needle)", {1920, 2081}, {2000, 1041}, 10},
        // Not at 45 degrees: there the pixel centres sit at only two distances from the axis
        // in turn and the sum aliases by 1.6% at this radius.
        {"slanted capsule r 1.5", {480, 320}, {1600, 1200}, 24},
        {"vertical capsule r 2.5", {3000, 500}, {3000, 3000}, 40},
    };
    for (const AreaCase& c : cases) {
        const double r = c.radius_16ths / 16.0;
        const double len = std::hypot(c.b.x_16ths - c.a.x_16ths, c.b.y_16ths - c.a.y_16ths) / 16.0;
        const double area = std::numbers::pi * r * r + 2 * r * len;
        for (int32_t off : OFFSETS) {
            SummingSink sink(ClipRect::panel());
            const FinePoint a{c.a.x_16ths + off, c.a.y_16ths + off};
            const FinePoint b{c.b.x_16ths + off, c.b.y_16ths + off};
            novixemu::cover_capsule(a, b, c.radius_16ths, ClipRect::panel(), sink);
            EXPECT_NEAR(sink.sum, area, area * 0.01) << c.name << ", offset " << off << "/16";
            EXPECT_EQ(sink.contract_violations, 0) << c.name << ", offset " << off << "/16";
        }
    }
}

// Records every pixel's coverage over the whole panel; unreported pixels stay 0.
class RecordingSink final : public novixemu::CoverageSink {
  public:
    RecordingSink() : coverage_(size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT) {}
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override {
        for (int x = x_begin; x < x_end; ++x)
            at(x, y) = coverage ? coverage[x - x_begin] : 255;
    }
    uint8_t& at(int x, int y) { return coverage_[size_t(y * novixemu::PANEL_WIDTH + x)]; }

  private:
    std::vector<uint8_t> coverage_;
};

// c = clamp(r + 0.5 - d, 0, 1) in 8 bits, worked out in doubles from the distance of the pixel
// centre to the segment.
uint8_t distance_rule(FinePoint a, FinePoint b, int32_t radius_16ths, int x, int y) {
    const double ax = a.x_16ths / 16.0, ay = a.y_16ths / 16.0;
    const double dx = (b.x_16ths - a.x_16ths) / 16.0, dy = (b.y_16ths - a.y_16ths) / 16.0;
    const double px = x + 0.5 - ax, py = y + 0.5 - ay;
    const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double d = std::hypot(px - t * dx, py - t * dy);
    const double c = std::clamp(radius_16ths / 16.0 + 0.5 - d, 0.0, 1.0);
    return uint8_t(std::lround(c * 255));
}

// Rows are walked with their bounds carried from row to row, the caps' rows apart from the rest:
// every pixel must still come out as the distance rule says, to the rounding of the last bit.
TEST(Coverage, CapsulePixelsFollowTheDistanceRuleInEveryDirection) {
    const AreaCase cases[] = {
        {"vertical", {1600, 320}, {1600, 4000}, 10},
        {"horizontal", {320, 1600}, {6000, 1600}, 16},
        {"a sixteenth off horizontal", {320, 1600}, {6000, 1601}, 10},
        // Its band reaches tens of thousands of pixels beyond the panel in the rows it crosses.
        {"a sixteenth off horizontal, ends at the vertex range", {-16000, 1600}, {16000, 1601}, 10},
        {"45 degrees, drawn upwards", {4000, 4000}, {1000, 1000}, 10},
        {"steep needle", {1920, 2081}, {2000, 1041}, 10},
        {"short tick", {2000, 2000}, {2080, 2300}, 16},
        {"thick, rows of several groups", {800, 3600}, {6400, 900}, 120},
        {"wider than 120 pixels", {3000, 2000}, {4600, 2600}, 2100},
        {"through the right edge", {7500, 200}, {7800, 4000}, 24},
        {"ends off the panel", {-800, -400}, {8400, 4600}, 16},
    };
    for (const AreaCase& c : cases) {
        for (int32_t off : OFFSETS) {
            const FinePoint a{c.a.x_16ths + off, c.a.y_16ths + off};
            const FinePoint b{c.b.x_16ths + off, c.b.y_16ths + off};
            RecordingSink sink;
            novixemu::cover_capsule(a, b, c.radius_16ths, ClipRect::panel(), sink);
            int wrong = 0, first_x = -1, first_y = -1;
            for (int y = 0; y < novixemu::PANEL_HEIGHT; ++y) {
                for (int x = 0; x < novixemu::PANEL_WIDTH; ++x) {
                    const int expected = distance_rule(a, b, c.radius_16ths, x, y);
                    if (std::abs(int(sink.at(x, y)) - expected) > 1 && wrong++ == 0) {
                        first_x = x;
                        first_y = y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << c.name << ", offset " << off << "/16: first at (" << first_x
                                << ", " << first_y << ")";
        }
    }
}

TEST(Coverage, ShapesCrossingTheClipStayInsideIt) {
    const ClipRect clip = ClipRect::of(100, 50, 40, 30);
    struct Shape {
        const char* name;
        void (*cover)(const ClipRect&, novixemu::CoverageSink&);
    };
    const Shape shapes[] = {
        {"disc",
         [](const ClipRect& c, novixemu::CoverageSink& s) {
             novixemu::cover_disc({1600, 800}, 200, c, s);
         }},
        {"capsule",
         [](const ClipRect& c, novixemu::CoverageSink& s) {
             novixemu::cover_capsule({0, 0}, {4000, 2000}, 40, c, s);
         }},
        {"edge",
         [](const ClipRect& c, novixemu::CoverageSink& s) {
             novixemu::cover_edge_above({0, 1300}, {7680, 900}, c, s);
         }},
        {"rounded rectangle",
         [](const ClipRect& c, novixemu::CoverageSink& s) {
             novixemu::cover_rounded_rect({1500, 700}, {3000, 3000}, 16, c, s);
         }},
    };
    for (const Shape& shape : shapes) {
        SummingSink sink(clip);
        shape.cover(clip, sink);
        EXPECT_EQ(sink.contract_violations, 0) << shape.name;
        EXPECT_GT(sink.sum, 0) << shape.name;
    }
}

TEST(Coverage, EdgeStripAlongTheBottomEdgeCoversTheWholePanelExactly) {
    SummingSink sink(ClipRect::panel());
    novixemu::cover_edge_above({0, 4352}, {7680, 4352}, ClipRect::panel(), sink);
    EXPECT_EQ(sink.sum, 480.0 * 272.0);
    EXPECT_EQ(sink.contract_violations, 0);
}

TEST(Coverage, EdgeStripAreaUnderASlantedEdgeAndNoColumnTwiceAcrossAPair) {
    // Strip (0, 100) - (240, 40) - (480, 160) pixels: the area above is a sum of trapezoids, and
    // the shared column range boundary at x 240 belongs to the second pair only.
    SummingSink sink(ClipRect::panel());
    novixemu::cover_edge_above({0, 1600}, {3840, 640}, ClipRect::panel(), sink);
    sink.next_call();
    novixemu::cover_edge_above({3840, 640}, {7680, 2560}, ClipRect::panel(), sink);
    const double area = 240 * (100 + 40) / 2.0 + 240 * (40 + 160) / 2.0;
    EXPECT_NEAR(sink.sum, area, area * 0.001);
    EXPECT_EQ(sink.contract_violations, 0);
}

TEST(Coverage, RoundedRectangleAreaIsTheBoxGrownByTheRadius) {
    SummingSink sink(ClipRect::panel());
    const double w = 100, h = 40, r = 3;
    novixemu::cover_rounded_rect({1608, 1608}, {1608 + 1600, 1608 + 640}, 48, ClipRect::panel(),
                                 sink);
    const double area = w * h + 2 * r * (w + h) + std::numbers::pi * r * r;
    EXPECT_NEAR(sink.sum, area, area * 0.01);
    EXPECT_EQ(sink.contract_violations, 0);
}

}  // namespace
