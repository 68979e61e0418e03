// A fast frame drawn by two threads: the same picture as one renderer's, frame after frame, with
// the handles that frames drawn by the display alone (realtime, captured) left, across the band
// thread's stop and restart.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/frame_bands.h"
#include "render_fixture.h"

namespace {

using namespace novixemu;
namespace dl = render_test::dl;

// Handle 5 is defined by the first list only; the second draws with it as the first left it.
std::vector<uint32_t> defining_list(int shift) {
    return {dl::clear_rgb(0x203040),
            dl::clear(),
            dl::use_bitmap(5),
            dl::bitmap_addr(uint32_t(0x0C0000 + shift * 40)),
            dl::shape(2, 10, 25),
            dl::draw_size(20, 25),
            dl::begin(dl::BITMAPS),
            dl::vertex(uint32_t(100 + shift), 120, 5, 3),
            dl::begin(dl::POINTS),
            dl::point_radius(900),
            dl::fine(3840 + shift * 16, 2176),
            dl::end()};
}

std::vector<uint32_t> using_list(int shift) {
    return {dl::clear(),
            dl::begin(dl::BITMAPS),
            dl::vertex(uint32_t(200 + shift), 130, 5, 1),
            dl::begin(dl::LINES),
            dl::line_thickness(24),
            dl::fine(0, 0),
            dl::fine(7680, 4352),
            dl::end()};
}

TEST(FrameBands, FramesMatchOneRendererAndCarryTheHandlesAcrossAStop) {
    auto memory = std::make_unique<ChipMemory>();
    install_builtin_fonts(*memory);
    Renderer one, display;
    one.reset();
    display.reset();
    FrameBands bands;
    auto expected = std::make_unique<Frame>();
    auto drawn = std::make_unique<Frame>();
    for (int n = 0; n < 40; ++n) {
        const bool alone = n % 4 == 0;
        const std::vector<uint32_t> list = alone ? defining_list(n) : using_list(n);
        one.render_frame(list, *memory, *expected);
        if (alone)
            display.render_frame(list, *memory, *drawn);
        else
            bands.render(display, list, *memory, *drawn);
        ASSERT_TRUE(drawn->rgb == expected->rgb) << "colours of frame " << n;
        ASSERT_TRUE(drawn->tag == expected->tag) << "tags of frame " << n;
        if (n == 20)
            bands.stop();
    }
    EXPECT_EQ(display.bitmap_handle(5).address, one.bitmap_handle(5).address);
}

}  // namespace
