// The display engine executing display lists: reviewed reference pictures, each pinning one
// primitive family at its edges, and probes of the clip, the tag buffer and the state stack.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/text_layout.h"
#include "reference_image.h"
#include "render/blend.h"
#include "render/render_observer.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using Words = std::vector<uint32_t>;

void append(Words& list, std::initializer_list<uint32_t> words) {
    list.insert(list.end(), words.begin(), words.end());
}

// A 32 x 32 L4 bitmap of three cells (16 bytes a line) at `address`: a horizontal ramp, a
// diamond and a checkerboard of 4-pixel squares.
void write_l4_cells(novixemu::ChipMemory& m, uint32_t address) {
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                int v = 0;
                if (c == 0)
                    v = x / 2;
                if (c == 1)
                    v = std::max(0, 15 - (std::abs(x - 16) + std::abs(y - 16)) / 2);
                if (c == 2)
                    v = ((x / 4 + y / 4) & 1) * 15;
                const uint32_t a = address + uint32_t(c * 512 + y * 16 + x / 2);
                const uint8_t old = m.graphics_byte(a);
                m.set_graphics_byte(a, uint8_t(x % 2 ? (old & 0xF0) | v : (old & 0x0F) | v << 4));
            }
        }
    }
}

// A 16 x 16 RGB565 picture: red grows to the right, green downward, a blue frame around it.
void write_rgb565(novixemu::ChipMemory& m, uint32_t address) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
            const uint32_t r = uint32_t(x * 2), g = uint32_t(y * 4), b = frame ? 31 : 0;
            const uint32_t t = r << 11 | g << 5 | b;
            m.set_graphics_byte(address + uint32_t((y * 16 + x) * 2), uint8_t(t));
            m.set_graphics_byte(address + uint32_t((y * 16 + x) * 2 + 1), uint8_t(t >> 8));
        }
    }
}

class RendererReference : public RenderFixture {};

TEST_F(RendererReference, DiscRadiusAndCentre) {
    Words list = {dl::clear_rgb(0x202020), dl::clear(), dl::begin(dl::POINTS)};
    // The title screen's button: radius 20 at (240, 212), with a grey ring to show the edge.
    append(list, {dl::point_radius(320), dl::fine(3840, 3392)});
    // Half-pixel radius on a whole-pixel centre, whole radius on a half-pixel centre, and a
    // 1/16 pixel offset: the ramp must move with them.
    append(list,
           {dl::rgb(0xFF8000), dl::point_radius(88), dl::fine(1600, 960), dl::point_radius(80),
            dl::fine(2408, 968), dl::point_radius(80), dl::fine(3201, 961)});
    append(list, {dl::rgb(0x00FFFF), dl::point_radius(16), dl::fine(800, 1600), dl::point_radius(8),
                  dl::fine(1200, 1600), dl::point_radius(0), dl::fine(1600, 1608)});
    // Translucent overlap, and discs cut by the panel's corner and bottom edge.
    append(list, {dl::alpha(128), dl::rgb(0xFF0000), dl::point_radius(480), dl::fine(5600, 2400),
                  dl::rgb(0x0000FF), dl::fine(6080, 2400), dl::alpha(255), dl::rgb(0xFFFFFF),
                  dl::fine(0, 0), dl::fine(7680, 4352), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "disc_radius_and_centre"));
    // Coverage at the button's edge, worked out by hand: the centre of pixel (259, 211) lies
    // 19.506 pixels out, c = 20.5 - 19.506 = 0.994, so 253 of white over the background 32.
    EXPECT_EQ(pixel(240, 212), 0xFFFFFFu);
    const uint32_t edge = (255 * 253 + 32 * 2 + 127) / 255;
    EXPECT_EQ(pixel(259, 211), edge << 16 | edge << 8 | edge);
    EXPECT_EQ(pixel(261, 212), 0x202020u);  // centre 21.5 out: c = 0
}

TEST_F(RendererReference, CapsuleCapsAndWidth) {
    Words list = {dl::clear_rgb(0x000000), dl::clear(), dl::begin(dl::LINES)};
    // Pen radius 16 draws 2 pixels wide: rows 19 and 20 full along (20, 20)-(120, 20).
    append(list, {dl::line_thickness(16), dl::fine(320, 320), dl::fine(1920, 320)});
    append(list,
           {dl::fine(320, 640), dl::fine(320, 1600), dl::fine(640, 640), dl::fine(1920, 1600)});
    // The dial's tick widths, radial at a few angles, and a fat line with round caps.
    append(list, {dl::rgb(0xC8FFC8), dl::line_thickness(10)});
    for (int k = 0; k < 12; ++k) {
        const double t = k * 3.14159265 / 11;
        const int cx = 4800, cy = 2400;
        append(list, {dl::fine(cx + int(std::cos(t) * 880), cy - int(std::sin(t) * 880)),
                      dl::fine(cx + int(std::cos(t) * 1200), cy - int(std::sin(t) * 1200))});
    }
    append(list, {dl::rgb(0xFFFF00), dl::line_thickness(40), dl::fine(2560, 3200),
                  dl::fine(4480, 3840), dl::line_thickness(24), dl::fine(6400, 3520),
                  dl::fine(6400, 3520)});  // a zero-length line is a disc
    // A strip with fractional vertices.
    append(list, {dl::rgb(0xFF00FF), dl::line_thickness(12), dl::begin(dl::LINE_STRIP),
                  dl::fine(5602, 401), dl::fine(6003, 1205), dl::fine(6405, 403),
                  dl::fine(6807, 1207), dl::fine(7208, 409), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "capsule_caps_and_width"));
    EXPECT_EQ(pixel(60, 19), 0xFFFFFFu);
    EXPECT_EQ(pixel(60, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(60, 18), 0x000000u);  // centre 1.5 from the axis: c = 0
    // The round cap: pixel (120, 19)'s centre lies (0.5, 0.5) from the end, c = 1.5 - 0.707 =
    // 0.793, which is 202; (121, 19)'s lies 1.58 away, c = 0.
    EXPECT_EQ(pixel(119, 19), 0xFFFFFFu);
    EXPECT_EQ(pixel(120, 19), 0xCACACAu);
    EXPECT_EQ(pixel(121, 19), 0x000000u);
}

TEST_F(RendererReference, EdgeStripAlongTheBottomEdge) {
    Words list = {dl::clear_rgb(0x373737), dl::clear(), dl::begin(dl::RECTANGLES),
                  dl::line_thickness(0)};
    const uint32_t bars[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
    for (int i = 0; i < 6; ++i) {
        append(list,
               {dl::rgb(bars[i]), dl::fine(i * 1280 + 160, 160), dl::fine(i * 1280 + 960, 4192)});
    }
    // The title's translucent sheet, in the left half only, inside a push and pop.
    append(list, {dl::clip_size(240, 272), dl::push(), dl::rgb(0xDBB496), dl::alpha(220),
                  dl::begin(dl::EDGE_ABOVE), dl::fine(0, 4352), dl::fine(7680, 4352),
                  dl::alpha(255), dl::pop()});
    // A slanted strip of three edges in the right half.
    append(list, {dl::clip_origin(240, 0), dl::clip_size(240, 272), dl::rgb(0x3060FF),
                  dl::alpha(160), dl::begin(dl::EDGE_ABOVE), dl::fine(3840, 3200),
                  dl::fine(5120, 1600), dl::fine(6400, 2880), dl::fine(7680, 2400), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "edge_strip_bottom_edge"));
    // The sheet reaches the bottom row exactly: 220 of (219, 180, 150) over the 55 grey.
    const uint32_t r = (219 * 220 + 55 * 35 + 127) / 255, g = (180 * 220 + 55 * 35 + 127) / 255,
                   b = (150 * 220 + 55 * 35 + 127) / 255;
    EXPECT_EQ(pixel(0, 271), r << 16 | g << 8 | b);
    EXPECT_EQ(pixel(0, 0), r << 16 | g << 8 | b);
}

TEST_F(RendererReference, ClippedClear) {
    Words list = {dl::clear_rgb(0x101060),  dl::clear(),
                  dl::clip_origin(100, 50), dl::clip_size(200, 100),
                  dl::clear_rgb(0xB42323),  dl::clear(),
                  dl::begin(dl::LINES),     dl::line_thickness(24),
                  dl::fine(0, 0),           dl::fine(7680, 4352),
                  dl::begin(dl::POINTS),    dl::point_radius(400),
                  dl::fine(1600, 800)};
    // A clip that runs past the panel is cut at its edges.
    append(list, {dl::clip_origin(400, 200), dl::clip_size(1000, 1000), dl::clear_rgb(0x20A020),
                  dl::clear(), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "clipped_clear"));
    EXPECT_EQ(pixel(99, 100), 0x101060u);
    EXPECT_EQ(pixel(100, 149), 0xB42323u);
    EXPECT_EQ(pixel(300, 100), 0x101060u);
    EXPECT_EQ(pixel(479, 271), 0x20A020u);
}

TEST_F(RendererReference, L4BitmapCell) {
    write_l4_cells(*memory, 0x1000);
    Words list = {dl::clear_rgb(0x000040), dl::clear(),          dl::use_bitmap(3),
                  dl::bitmap_addr(0x1000), dl::shape(2, 16, 32), dl::draw_size(32, 32),
                  dl::begin(dl::BITMAPS)};
    append(list, {dl::rgb(0xFFFFFF), dl::vertex(20, 20, 3, 0), dl::vertex(60, 20, 3, 1),
                  dl::vertex(100, 20, 3, 2)});
    // Coloured, at a fractional position, translucent, and cut by the panel's corner.
    append(list,
           {dl::rgb(0xFF4040), dl::cell(1), dl::fine(2248, 324), dl::alpha(128),
            dl::vertex(180, 20, 3, 2), dl::alpha(255), dl::vertex(464, 256, 3, 1), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "l4_bitmap_cell"));
    // Cell 0 is a ramp: column x holds x / 2, drawn at alpha (x / 2) x 17.
    EXPECT_EQ(pixel(20 + 14, 30) >> 16, novixemu::blend_channel(255, 0x00, 7 * 17));
}

TEST_F(RendererReference, TransformedBitmap) {
    write_rgb565(*memory, 0x2000);
    write_l4_cells(*memory, 0x3000);
    Words list = {dl::clear_rgb(0x303030), dl::clear(),          dl::use_bitmap(5),
                  dl::bitmap_addr(0x2000), dl::shape(7, 32, 16), dl::draw_size(96, 96),
                  dl::begin(dl::BITMAPS)};
    // Magnified 4x (a = e = 64: u = x / 4), nearest then bilinear.
    append(list, {dl::xform(0, 64), dl::xform(4, 64), dl::vertex(10, 10, 5, 0), dl::use_bitmap(5),
                  dl::draw_size(96, 96, true), dl::vertex(120, 10, 5, 0)});
    // Rotated by 30 degrees about the draw rectangle's centre and magnified 2x, with wrap: the
    // layout repeats.
    const double t = 30 * 3.14159265358979 / 180, k = 2;
    const int32_t a = int32_t(std::lround(256 * std::cos(t) / k));
    const int32_t b = int32_t(std::lround(256 * std::sin(t) / k));
    // u = a x + b y + c with the rotation's centre (48, 48) landing on texel (8, 8).
    const int32_t c = int32_t(std::lround(256 * 8 - (a * 48 + b * 48)));
    const int32_t f = int32_t(std::lround(256 * 8 - (-b * 48 + a * 48)));
    append(list, {dl::draw_size(96, 96, false, true, true), dl::xform(0, a), dl::xform(1, b),
                  dl::xform(2, c), dl::xform(3, -b), dl::xform(4, a), dl::xform(5, f),
                  dl::vertex(230, 10, 5, 0)});
    // Identity with a half-texel offset in c and f, bilinear: every pixel averages four texels.
    append(list, {dl::xform(0, 256), dl::xform(1, 0), dl::xform(2, 128), dl::xform(3, 0),
                  dl::xform(4, 256), dl::xform(5, 128), dl::draw_size(16, 16, true),
                  dl::vertex(350, 10, 5, 0)});
    // The L4 ramp mirrored in x (a = -256, c = 32 texels: dark on the right), and the checker
    // sheared, coloured green.
    append(list,
           {dl::use_bitmap(6), dl::bitmap_addr(0x3000), dl::shape(2, 16, 32), dl::draw_size(64, 32),
            dl::rgb(0x40FF40), dl::xform(0, -256), dl::xform(2, 32 * 256), dl::xform(5, 0),
            dl::vertex(10, 130, 6, 0), dl::xform(0, 256), dl::xform(1, 128),
            dl::xform(2, -16 * 256), dl::vertex(120, 130, 6, 2), dl::end()});
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "transformed_bitmap"));
    // Nearest at 4x: the blue frame texel (0, 0) covers pixels 10..13 of the first copy.
    EXPECT_EQ(pixel(13, 13), 0x0000FFu);
    EXPECT_NE(pixel(14, 14), 0x0000FFu);
}

// A cross of one-pixel lines at (x, y), for reading off where a text was anchored.
void marker(Words& list, int x, int y) {
    append(list, {dl::rgb(0xFF4040), dl::begin(dl::LINES), dl::line_thickness(8),
                  dl::fine(x * 16 - 64, y * 16), dl::fine(x * 16 + 64, y * 16),
                  dl::fine(x * 16, y * 16 - 64), dl::fine(x * 16, y * 16 + 64), dl::rgb(0xFFFFFF)});
}

TEST_F(RendererReference, TextCentredWithEachOption) {
    struct Line {
        int x, y;
        uint32_t font;
        uint16_t options;
        const char* text;
    };
    const Line lines[] = {
        {240, 20, 28, 0x0600, "Veltra Gauges Application"},
        {10, 50, 26, 0x0000, "no option: top left"},
        {240, 80, 26, 0x0200, "OPT_CENTER_X: centre x"},
        {470, 110, 26, 0x0800, "right-aligned: right edge"},
        {10, 140, 26, 0x0400, "OPT_CENTER_Y: middle y"},
        {240, 170, 26, 0x0600, "APP to demonstrate interactive Gauges,"},
        {240, 200, 28, 0x0600, "using Lines & custom Font."},
        {120, 240, 28, 0x0200, "X Position"},
        {360, 240, 28, 0x0200, "Random"},
        {-20, 260, 26, 0x0000, "starts left of the panel"},
    };
    Words list = {dl::clear_rgb(0x000000), dl::clear()};
    for (const Line& l : lines) {
        marker(list, std::max(l.x, 0), l.y);
        const uint32_t block = novixemu::builtin_fonts()[l.font == 26 ? 0 : 1].metric_block_address;
        novixemu::layout_text(*memory, {l.font, block, int16_t(l.x), int16_t(l.y), l.options},
                              l.text, list);
    }
    list.push_back(dl::end());
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "text_centred_options"));
}

TEST_F(RendererReference, NumberWithLeadingZeros) {
    struct Number {
        int x, y;
        uint16_t options;
        int32_t value;
    };
    const Number numbers[] = {
        {20, 20, 2, 5},               // "05"
        {20, 60, 2, 89},              // "89"
        {20, 100, 5, 42},             // "00042"
        {20, 140, 0x100 | 3, -7},     // "-007"
        {20, 180, 0, -1},             // unsigned: "4294967295"
        {240, 230, 0x600, 90},        // a dial number, centred
        {470, 245, 0x800 | 31, 123},  // 31 digits (the most the options hold), right-aligned
    };
    Words list = {dl::clear_rgb(0x000000), dl::clear()};
    const uint32_t block = novixemu::builtin_fonts()[1].metric_block_address;
    for (const Number& n : numbers) {
        marker(list, n.x, n.y);
        novixemu::layout_number(*memory, {28, block, int16_t(n.x), int16_t(n.y), n.options},
                                n.value, list);
    }
    list.push_back(dl::end());
    render(list);
    EXPECT_TRUE(matches_reference(*frame, "number_leading_zeros"));
}

class RendererProbe : public RenderFixture {};

TEST_F(RendererProbe, NothingIsWrittenOutsideTheClipRectangle) {
    write_l4_cells(*memory, 0x1000);
    const novixemu::ClipRect clip = novixemu::ClipRect::of(150, 60, 120, 90);
    Words list = {dl::clear_rgb(0x123456),
                  dl::clear_tag(9),
                  dl::clear(),
                  dl::clip_origin(150, 60),
                  dl::clip_size(120, 90),
                  dl::set_tag(77),
                  dl::clear_rgb(0xABCDEF),
                  dl::clear()};
    append(list, {dl::begin(dl::POINTS), dl::point_radius(800), dl::fine(2400, 960),
                  dl::fine(4320, 2400), dl::begin(dl::LINES), dl::line_thickness(48),
                  dl::fine(0, 0), dl::fine(7680, 4352), dl::fine(7680, 0), dl::fine(0, 4352)});
    append(list, {dl::begin(dl::EDGE_ABOVE), dl::fine(0, 2000), dl::fine(7680, 1600),
                  dl::begin(dl::RECTANGLES), dl::line_thickness(32), dl::fine(2000, 800),
                  dl::fine(6000, 3000), dl::begin(dl::LINE_STRIP), dl::fine(2300, 0),
                  dl::fine(2300, 4352), dl::fine(4400, 900)});
    append(list, {dl::use_bitmap(3), dl::bitmap_addr(0x1000), dl::shape(2, 16, 32),
                  dl::draw_size(200, 200, true, true, true), dl::begin(dl::BITMAPS),
                  dl::vertex(130, 40, 3, 2), dl::end()});
    render(list);
    int outside_changed = 0, inside_tagged = 0;
    for (int y = 0; y < novixemu::PANEL_HEIGHT; ++y) {
        for (int x = 0; x < novixemu::PANEL_WIDTH; ++x) {
            const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
            if (!inside && (pixel(x, y) != 0x123456u || tag(x, y) != 9))
                ++outside_changed;
            if (inside && tag(x, y) == 77)
                ++inside_tagged;
        }
    }
    EXPECT_EQ(outside_changed, 0);
    EXPECT_GT(inside_tagged, 1000);
}

// Watches every word, so the engine writes each clear as it comes instead of holding it back.
class WatchingObserver final : public novixemu::RenderObserver {};

TEST_F(RendererProbe, ClearsHeldBackGiveTheFrameOfClearsWrittenAtOnce) {
    // Clears that overlap and cut one another, of colour and tag, colour alone and tag alone,
    // with drawing between them inside and across their clips, and more small clears than are
    // held back at once.
    Words list = {dl::clear_rgb(0x373737),
                  dl::clear_tag(4),
                  dl::clear(),
                  dl::clip_origin(10, 10),
                  dl::clip_size(220, 160),
                  dl::clear_rgb(0),
                  dl::clear_tag(0),
                  dl::clear(),
                  dl::begin(dl::LINES),
                  dl::line_thickness(24),
                  dl::fine(160, 160),
                  dl::fine(4000, 3200),
                  dl::clip_origin(100, 150),
                  dl::clip_size(300, 100),
                  dl::clear_rgb(0x102030),
                  dl::clear(4),
                  dl::clear_tag(9),
                  dl::clear(1),
                  dl::clip_origin(200, 60),
                  dl::clear()};
    for (uint32_t k = 0; k < 24; ++k) {
        append(list, {dl::clip_origin(20 * k, 5 + 9 * k), dl::clip_size(30, 40),
                      dl::clear_rgb(0x010203 * (k + 1)), dl::clear_tag(k), dl::clear()});
    }
    append(list, {dl::push(), dl::clip_origin(0, 0), dl::clip_size(480, 272), dl::set_tag(70),
                  dl::begin(dl::POINTS), dl::point_radius(200), dl::fine(3200, 1600), dl::pop(),
                  dl::fine(3800, 2000), dl::clip_size(0, 0), dl::clear(), dl::end()});
    render(list);
    const novixemu::Frame held = *frame;
    WatchingObserver watching;
    renderer.render_frame(list, *memory, *frame, &watching);
    EXPECT_TRUE(held.rgb == frame->rgb);
    EXPECT_TRUE(held.tag == frame->tag);
    // A few pixels by hand: the first clear where nothing else lies, the face's clear under the
    // line, the colour-only clear over the tag of the face, the last small clear.
    EXPECT_EQ(held.rgb[0], 0x373737u);
    EXPECT_EQ(held.tag[0], 4);
    EXPECT_EQ(held.rgb[size_t(165 * novixemu::PANEL_WIDTH + 220)], 0x102030u);
    EXPECT_EQ(held.tag[size_t(165 * novixemu::PANEL_WIDTH + 220)], 9);
    EXPECT_EQ(held.rgb[size_t(240 * novixemu::PANEL_WIDTH + 465)], 0x010203u * 24);
    EXPECT_EQ(held.tag[size_t(240 * novixemu::PANEL_WIDTH + 465)], 23);
    // A list without a clear starts from black and tag 0.
    render({dl::begin(dl::POINTS), dl::fine(80, 80), dl::end()});
    EXPECT_EQ(pixel(400, 200), 0u);
    EXPECT_EQ(tag(400, 200), 0);
}

TEST_F(RendererProbe, TagBufferTakesTheTagWhereCoverageIsAtLeastOneHalf) {
    // The play button: radius 20 at (240, 212), tag 0x50, over a cleared tag 3. A pixel whose
    // centre lies exactly 20 pixels out has c = 0.5.
    Words list = {
        dl::clear_tag(3),  dl::clear(),         dl::begin(dl::POINTS), dl::point_radius(320),
        dl::set_tag(0x50), dl::fine(3848, 3400)};  // centre on pixel (240, 212)'s centre
    // Alpha 0 still tags; the tag mask off does not.
    append(list, {dl::alpha(0), dl::set_tag(0x20), dl::point_radius(80), dl::fine(808, 808),
                  dl::alpha(255), dl::tag_mask(false), dl::set_tag(0x30), dl::fine(1608, 808),
                  dl::end()});
    render(list);
    struct Probe {
        int x, y;
        uint8_t tag;
    };
    const Probe probes[] = {
        {240, 212, 0x50}, {260, 212, 0x50},  // 20 out: c = 0.5
        {261, 212, 3},                       // 21 out
        {240, 192, 0x50}, {240, 191, 3},     // above and below the top edge
        {254, 226, 0x50},                    // 19.8 out diagonally: c = 0.70
        {255, 227, 3},                       // 21.2 out
        {50, 50, 0x20},   {100, 50, 3},      // invisible but tagged; visible but not tagged
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(tag(p.x, p.y), p.tag) << "at (" << p.x << ", " << p.y << ")";
    }
    EXPECT_EQ(pixel(50, 50), 0x000000u);
    EXPECT_EQ(pixel(100, 50), 0xFFFFFFu);
}

TEST_F(RendererProbe, StateStackRestoresFourLevelsAndIgnoresAPopOfNothing) {
    // Each level pushes the colour in force, then changes it; popping back draws each colour
    // again. A pop with nothing saved changes nothing.
    Words list = {dl::pop(), dl::begin(dl::POINTS), dl::point_radius(64)};
    const uint32_t colours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int i = 0; i < 4; ++i)
        append(list, {dl::push(), dl::rgb(colours[i + 1])});
    for (int i = 0; i < 5; ++i) {
        append(list, {dl::fine(160 + i * 320, 160), dl::pop()});
    }
    append(list, {dl::pop(), dl::fine(160 + 5 * 320, 160), dl::end()});
    render(list);
    const uint32_t expected[] = {0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFFFFFF};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixel(10 + i * 20, 10), expected[i]) << "disc " << i;
    EXPECT_EQ(renderer.stats().unknown_words, 0u);
}

TEST_F(RendererProbe, PopRestoresTheClipAsSentSoALaterSizeKeepsTheOrigin) {
    render({dl::clip_origin(100, 100), dl::clip_size(50, 50), dl::push(), dl::clip_origin(0, 0),
            dl::pop(), dl::clip_size(60, 60), dl::clear_rgb(0xFF0000), dl::clear(), dl::end()});
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
    EXPECT_EQ(pixel(159, 159), 0xFF0000u);
    EXPECT_EQ(pixel(99, 100), 0x000000u);
    EXPECT_EQ(pixel(160, 159), 0x000000u);
}

TEST_F(RendererProbe, UnknownWordsAreSkippedAndCounted) {
    render({0x0B000000, dl::rgb(0xFF0000), 0x3F123456, dl::begin(dl::POINTS), 0x2A000001,
            dl::point_radius(64), dl::fine(160, 160), dl::end(), dl::rgb(0x00FF00)});
    EXPECT_EQ(pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(renderer.stats().unknown_words, 3u);
    EXPECT_EQ(renderer.stats().first_unknown_word, 0x0B000000u);
}

TEST_F(RendererProbe, CellAddressWrapsModuloTheGraphicsSpace) {
    // Handle 13 of the digit font: address 0xEDAF0, stride 27, 87 lines. Cell '4' (52) starts at
    // 0xEDAF0 + 52 x 2349 - 2^20 = 47124, which is 4 bytes before the glyph that the font's own
    // pointer gives (148 + 20 x 2349 = 47128): the engine draws exactly what the address gives.
    poke(47124, {0xF0});             // drawn pixel (0, 0)
    poke(47128, {0x0F});             // drawn pixel (9, 0): the glyph's own first byte, right nibble
    poke(47124 + 27, {0x00, 0xFF});  // drawn row 1, pixels 2 and 3
    render({dl::use_bitmap(13), dl::bitmap_addr(0xEDAF0), dl::shape(2, 27, 87),
            dl::draw_size(54, 87), dl::begin(dl::BITMAPS), dl::vertex(100, 50, 13, 52), dl::end()});
    EXPECT_EQ(pixel(100, 50), 0xFFFFFFu);
    EXPECT_EQ(pixel(101, 50), 0x000000u);
    EXPECT_EQ(pixel(109, 50), 0xFFFFFFu);
    EXPECT_EQ(pixel(102, 51), 0xFFFFFFu);
    EXPECT_EQ(pixel(103, 51), 0xFFFFFFu);
    EXPECT_EQ(pixel(101, 51), 0x000000u);
}

TEST_F(RendererProbe, BuiltinFontHandlesArePresetAndHandlesOutliveTheList) {
    for (const novixemu::BuiltinFont& f : novixemu::builtin_fonts()) {
        const novixemu::BitmapHandle& h = renderer.bitmap_handle(f.font);
        EXPECT_EQ(h.address, f.glyph_pointer & 0xFFFFF) << "font " << f.font;
        EXPECT_EQ(h.format, novixemu::FORMAT_L4) << "font " << f.font;
        EXPECT_EQ(h.stride_bytes, f.stride_bytes) << "font " << f.font;
        EXPECT_EQ(h.layout_height, f.cell_height) << "font " << f.font;
        EXPECT_EQ(h.draw_width, f.cell_width) << "font " << f.font;
    }
    render({dl::use_bitmap(14), dl::bitmap_addr(256000), dl::shape(2, 16, 32),
            dl::draw_size(0, 0, false, true, true), dl::end()});
    render({dl::end()});
    const novixemu::BitmapHandle& h = renderer.bitmap_handle(14);
    EXPECT_EQ(h.address, 256000u);
    EXPECT_EQ(h.draw_width, 512u);  // draw size 0 stands for 512
    EXPECT_TRUE(h.wrap_x && h.wrap_y);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// The reference comparison itself: a missing picture fails, and a mismatch names the first
// differing pixel and leaves the actual frame and a difference picture beside the reference.
TEST_F(RenderFixture, ReferenceComparisonFailsOnMissingAndMismatchedPictures) {
    const char* update = std::getenv("NOVIXEMU_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        GTEST_SKIP() << "references are being rewritten";
    }
    render({dl::end()});
    const testing::AssertionResult missing = matches_reference(*frame, "no_such_reference");
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("NOVIXEMU_UPDATE_REFERENCES=1"),
              std::string::npos)
        << missing.message();

    // The clipped clear's picture with one pixel changed.
    render({dl::clear_rgb(0x101060), dl::clear(), dl::clip_origin(100, 50), dl::clip_size(200, 100),
            dl::clear_rgb(0xB42323), dl::clear(), dl::begin(dl::LINES), dl::line_thickness(24),
            dl::fine(0, 0), dl::fine(7680, 4352), dl::begin(dl::POINTS), dl::point_radius(400),
            dl::fine(1600, 800), dl::clip_origin(400, 200), dl::clip_size(1000, 1000),
            dl::clear_rgb(0x20A020), dl::clear(), dl::end()});
    ASSERT_TRUE(matches_reference(*frame, "clipped_clear"));
    frame->rgb[size_t(7 * novixemu::PANEL_WIDTH + 5)] = 0xFFFFFF;
    const testing::AssertionResult mismatch = matches_reference(*frame, "clipped_clear");
    EXPECT_FALSE(mismatch);
    EXPECT_NE(std::string(mismatch.message()).find("1 pixels differ, the first at (5, 7)"),
              std::string::npos)
        << mismatch.message();
    const std::string dir = RENDER_REFERENCE_DIR;
    for (const char* suffix : {"_err.png", "_diff.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir + "/clipped_clear" + suffix)) << suffix;
        std::filesystem::remove(dir + "/clipped_clear" + suffix);
    }
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// The coprocessor may rewrite a bitmap while the display draws it: every byte goes through
// ChipMemory's relaxed atomics, so this is no data race (ThreadSanitizer checks it).
// Glyphs are decoded once and kept: a frame after the program rewrote some bytes must show
// them rewritten, exactly as a renderer that never saw the old bytes draws them.
TEST_F(RendererProbe, TextRedrawnAfterItsGlyphsChangeShowsTheNewBytes) {
    write_l4_cells(*memory, 0x1000);
    const Words list = {dl::use_bitmap(3),          dl::bitmap_addr(0x1000),
                        dl::shape(2, 16, 32),       dl::draw_size(32, 32),
                        dl::begin(dl::BITMAPS),     dl::vertex(10, 10, 3, 1),
                        dl::vertex(50, 10, 3, 1),   dl::fine(1448, 165),
                        dl::vertex(470, 250, 3, 1), dl::end()};
    struct Rewrite {
        const char* what;
        uint32_t address;
        uint8_t value;
    };
    const Rewrite rewrites[] = {
        {"the cell's first byte", 0x1000 + 512, 0xF7},
        {"a byte in the middle of a line", 0x1000 + 512 + 5 * 16 + 7, 0x00},
        {"the cell's last byte", 0x1000 + 1023, 0x8F},
        {"the byte before the cell (not drawn)", 0x1000 + 511, 0x55},
        {"the byte after the cell (not drawn)", 0x1000 + 1024, 0x55},
    };
    for (const Rewrite& r : rewrites) {
        render(list);
        poke(r.address, {r.value});
        render(list);
        novixemu::Renderer fresh;
        fresh.reset();
        auto expected = std::make_unique<novixemu::Frame>();
        fresh.render_frame(list, *memory, *expected);
        EXPECT_TRUE(frame->rgb == expected->rgb && frame->tag == expected->tag) << r.what;
    }
}

// Two renderers drawing a frame's rows side by side must give exactly the picture one draws: the
// split lands inside text, discs, lines, a rotated bitmap and a clip, and the rows a renderer was
// not given stay as they were.
TEST_F(RenderFixture, RowsDrawnApartMatchTheWholeFrameAndTouchNothingElse) {
    write_rgb565(*memory, 0x2000);
    write_l4_cells(*memory, 0x3000);
    Words list = {dl::clear_rgb(0x102030), dl::clear_tag(4), dl::clear()};
    const uint32_t block = novixemu::builtin_fonts()[1].metric_block_address;
    novixemu::layout_text(*memory, {28, block, 240, 130, 0x0600}, "Split 0123 rows", list);
    append(list, {dl::alpha(128),
                  dl::set_tag(9),
                  dl::begin(dl::POINTS),
                  dl::point_radius(700),
                  dl::fine(2000, 2176),
                  dl::fine(6000, 1000),
                  dl::begin(dl::LINES),
                  dl::line_thickness(40),
                  dl::fine(100, 4000),
                  dl::fine(7500, 300),
                  dl::begin(dl::EDGE_ABOVE),
                  dl::fine(0, 3800),
                  dl::fine(7680, 3000),
                  dl::alpha(255),
                  dl::push(),
                  dl::clip_origin(300, 100),
                  dl::clip_size(150, 70),
                  dl::clear_rgb(0x805020),
                  dl::clear(3),
                  dl::begin(dl::RECTANGLES),
                  dl::line_thickness(32),
                  dl::fine(4000, 1000),
                  dl::fine(7000, 3500),
                  dl::pop()});
    const int32_t a = 222, b = 128;  // 30 degrees, magnified 1.15x, with wrap
    append(list, {dl::use_bitmap(5),
                  dl::bitmap_addr(0x2000),
                  dl::shape(7, 32, 16),
                  dl::draw_size(96, 96, true, true, true),
                  dl::begin(dl::BITMAPS),
                  dl::xform(0, a),
                  dl::xform(1, b),
                  dl::xform(3, -b),
                  dl::xform(4, a),
                  dl::vertex(20, 120, 5, 0),
                  dl::use_bitmap(6),
                  dl::bitmap_addr(0x3000),
                  dl::shape(2, 16, 32),
                  dl::draw_size(64, 32),
                  dl::xform(0, 256),
                  dl::xform(1, 0),
                  dl::xform(3, 0),
                  dl::xform(4, 256),
                  dl::vertex(400, 200, 6, 1),
                  dl::end()});
    render(list);
    const novixemu::Frame whole = *frame;
    for (const int split : {1, 100, 131, 136, 150, 271}) {
        novixemu::Renderer top, bottom;
        top.reset();
        bottom.reset();
        auto rows = std::make_unique<novixemu::Frame>();
        rows->rgb.fill(0xEEEEEE);
        rows->tag.fill(0xEE);
        top.render_rows(list, *memory, *rows, 0, split);
        for (int y = split; y < novixemu::PANEL_HEIGHT; ++y)
            ASSERT_EQ(rows->rgb[size_t(y * novixemu::PANEL_WIDTH)], 0xEEEEEEu) << split;
        bottom.render_rows(list, *memory, *rows, split, novixemu::PANEL_HEIGHT);
        EXPECT_TRUE(rows->rgb == whole.rgb) << "colours, split at row " << split;
        EXPECT_TRUE(rows->tag == whole.tag) << "tags, split at row " << split;
    }
}

// An observer that asks for coverage makes the engine hand every bitmap on texel by texel, past
// the decoded text cells, and write every clear as it comes: the plain paths that the cells and
// the held clears must agree with.
class WantsCoverage final : public novixemu::RenderObserver {
  public:
    bool wants_coverage() const override { return true; }
};

// The frame the engine last drew against the same list drawn with such an observer.
void expect_as_drawn(const novixemu::Frame& frame, const Words& list,
                     const novixemu::ChipMemory& memory, const char* what) {
    WantsCoverage observer;
    novixemu::Renderer plain;
    plain.reset();
    auto expected = std::make_unique<novixemu::Frame>();
    plain.render_frame(list, memory, *expected, &observer);
    EXPECT_TRUE(frame.rgb == expected->rgb) << what;
    EXPECT_TRUE(frame.tag == expected->tag) << what;
}

TEST_F(RendererProbe, TextFromDecodedCellsMatchesTheTexelByTexelPath) {
    const auto text = [&](Words& list, uint32_t font, int x, int y, const char* s) {
        const uint32_t block = novixemu::builtin_fonts()[font == 26 ? 0 : 1].metric_block_address;
        novixemu::layout_text(*memory, {font, block, int16_t(x), int16_t(y), 0}, s, list);
    };
    struct Case {
        const char* what;
        std::function<void(Words&)> draw;
    };
    const Case cases[] = {
        {"one glyph over and over, overlapping, in two colours",
         [&](Words& l) {
             for (int k = 0; k < 6; ++k) {
                 append(l, {dl::rgb(k % 2 ? 0xFFFFFF : 0x20A040)});
                 text(l, 28, 100 + k, 100 + k / 2, "@@@");
                 text(l, 28, 40 * k, 20, "@");
             }
         }},
        {"translucent text over two backgrounds, then opaque over it",
         [&](Words& l) {
             append(l, {dl::clip_origin(0, 120), dl::clip_size(480, 40), dl::clear_rgb(0x804020),
                        dl::clear(), dl::clip_origin(0, 0), dl::clip_size(480, 272), dl::alpha(128),
                        dl::rgb(0xF0F0F0)});
             text(l, 26, 10, 110, "gauges gauges gauges gauges");
             append(l, {dl::alpha(255)});
             text(l, 26, 10, 60, "gauges");
             append(l, {dl::rgb(0x102030)});
             text(l, 26, 12, 112, "gauges gauges");
         }},
        {"text over lines, a clip through its glyphs, the tag mask off",
         [&](Words& l) {
             append(l, {dl::begin(dl::LINES), dl::line_thickness(40), dl::fine(0, 3200),
                        dl::fine(7680, 3600), dl::clip_origin(33, 190), dl::clip_size(101, 9),
                        dl::tag_mask(false), dl::rgb(0xFFFF00)});
             text(l, 28, 20, 180, "Xy Position");
         }},
        {"glyphs across the panel's left and right edges",
         [&](Words& l) {
             append(l, {dl::set_tag(5)});
             text(l, 26, -7, 240, "W@W");
             text(l, 28, 466, 240, "W@");
         }},
    };
    for (const Case& c : cases) {
        Words list = {dl::clear_rgb(0x102040), dl::clear_tag(3), dl::clear(), dl::set_tag(9)};
        c.draw(list);
        list.push_back(dl::end());
        // Twice, so that the second frame draws from cells decoded and blended in the first.
        render(list);
        render(list);
        expect_as_drawn(*frame, list, *memory, c.what);
    }
}

TEST_F(RendererProbe, EdgeSheetsOverHeldClearsMatchTheSheetsDrawnPixelByPixel) {
    const Words title_sheet = {
        dl::push(), dl::rgb(0xDBB496), dl::alpha(220), dl::begin(dl::EDGE_ABOVE),
        0x40001100, 0x4F001100,        dl::pop()};
    struct Case {
        const char* what;
        Words words;
    };
    const Case cases[] = {
        {"a translucent sheet over the whole cleared panel", title_sheet},
        {"an opaque sheet down to a slanted edge, tagged",
         {dl::set_tag(7), dl::begin(dl::EDGE_ABOVE), dl::fine(-100, 2000), dl::fine(7780, 2600)}},
        {"a strip of two pairs at alpha 0 with the tag mask off",
         {dl::alpha(0), dl::tag_mask(false), dl::begin(dl::EDGE_ABOVE), dl::fine(0, 1500),
          dl::fine(3000, 1800), dl::fine(7680, 1200)}},
        {"a sheet in a clip over a clear that only partly holds it",
         {dl::clip_origin(100, 50), dl::clip_size(200, 100), dl::clear_rgb(0x405060), dl::clear(),
          dl::clip_origin(50, 20), dl::clip_size(300, 200), dl::alpha(100),
          dl::begin(dl::EDGE_ABOVE), dl::fine(800, 3000), dl::fine(6000, 3000)}},
        {"a sheet over a clear something was drawn on",
         {dl::begin(dl::LINES), dl::fine(0, 160), dl::fine(7680, 160), dl::alpha(150),
          dl::begin(dl::EDGE_ABOVE), dl::fine(0, 4000), dl::fine(7680, 4000)}},
    };
    for (const Case& c : cases) {
        Words list = {dl::clear_rgb(0x102040), dl::clear_tag(3), dl::clear()};
        list.insert(list.end(), c.words.begin(), c.words.end());
        list.push_back(dl::end());
        render(list);
        expect_as_drawn(*frame, list, *memory, c.what);
    }
}

TEST_F(RenderFixture, DrawingWhileAnotherThreadRewritesTheBitmapIsRaceFree) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (uint32_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            memory->set_graphics_byte(0x1000 + n % 512, uint8_t(n));
        }
    });
    const std::vector<uint32_t> list = {dl::use_bitmap(3),
                                        dl::bitmap_addr(0x1000),
                                        dl::shape(2, 16, 32),
                                        dl::draw_size(32, 32),
                                        dl::begin(dl::BITMAPS),
                                        dl::vertex(10, 10, 3, 0),
                                        dl::end()};
    for (int i = 0; i < 50; ++i)
        render(list);
    stop = true;
    writer.join();
    EXPECT_EQ(renderer.stats().frames, 50u);
}

}  // namespace
}  // namespace render_test
