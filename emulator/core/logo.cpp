/*
 * Draws the start-up animation from the frame number alone. Shapes are lists of points in pixels;
 * each part has a start frame and a length, which progress() turns into a fraction that sets its
 * colour, extent or revealed length. ListWriter turns the results into display-list words, later
 * parts over earlier ones. LogoRoutine::step() hands one such list to the port per completed swap
 * and names its frame in LogoStatus, so the front ends can follow what is on screen.
 */
#include "core/logo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/display_list_words.h"
#include "render/renderer.h"

namespace novixemu {
namespace {

// Geometry in pixels; vertices are rounded to the nearest 1/16 pixel when they become words.
struct Point {
    double x = 0;
    double y = 0;
};
using Stroke = std::vector<Point>;

constexpr uint32_t BACKGROUND = 0x0C1428;
constexpr uint32_t GLOW = 0x286EAA;
constexpr uint32_t RING = 0x40C4FF;
constexpr uint32_t CHEVRON = 0xFFA030;
constexpr uint32_t LETTERS = 0xF5F8FC;

constexpr Point EMBLEM_CENTRE = {240, 80};
constexpr double RING_RADIUS = 48;
constexpr double BASELINE = 190;
constexpr double CAP_HEIGHT = 46;
constexpr double X_HEIGHT = 32;

// The pen radius of each part in 1/16 pixel (dl_line_thickness).
constexpr uint32_t RING_PEN = 48;
constexpr uint32_t TICK_PEN = 28;
constexpr uint32_t CHEVRON_PEN = 96;
constexpr uint32_t LETTER_PEN = 56;
constexpr uint32_t UNDERLINE_PEN = 20;

double clamp01(double t) {
    return std::clamp(t, 0.0, 1.0);
}
// 0 up to `start`, 1 from `start + length` on: frame 33 with start 30 and length 6 gives 0.5. The
// subtraction is done in double because unsigned values would wrap before the start.
double progress(uint32_t frame, uint32_t start, uint32_t length) {
    return clamp01((double(frame) - double(start)) / double(length));
}
// Fast at first, then slowing to a stop: half the time gives 1 - 0.5^3 = 0.875 of the way.
double ease_out(double t) {
    return 1 - std::pow(1 - clamp01(t), 3);
}

// Blends each 8-bit channel by itself, so none carries into its neighbour: halfway from 0x000000
// to 0x0C1428 is 0x060A14.
uint32_t mix(uint32_t from, uint32_t to, double t) {
    t = clamp01(t);
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        double a = from >> shift & 0xFF, b = to >> shift & 0xFF;
        out |= uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

// Angles in degrees, counter-clockwise from the positive x axis as on paper (screen y is down).
Stroke arc(Point c, double r, double from_deg, double to_deg) {
    // No segment spans more than 7.5 degrees, so a full circle has 48 segments and 49 points, both
    // ends included. An end angle below the start runs clockwise.
    int segments = std::max(2, int(std::ceil(std::fabs(to_deg - from_deg) / 7.5)));
    Stroke s;
    for (int i = 0; i <= segments; ++i) {
        double a = (from_deg + (to_deg - from_deg) * i / segments) * std::numbers::pi / 180;
        s.push_back({c.x + r * std::cos(a), c.y - r * std::sin(a)});
    }
    return s;
}

// Both end points are kept. In the letters the second part starts where the first ends, so the pen
// runs on without a gap.
Stroke join(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first `fraction` of a stroke's length, for the write-on effect.
Stroke reveal(const Stroke& s, double fraction) {
    // A finished stroke is returned whole, so rounding in the length sums cannot cost it its last
    // point.
    if (fraction >= 1 || s.size() < 2)
        return s;
    double total = 0;
    for (size_t i = 1; i < s.size(); ++i)
        total += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
    double left = total * clamp01(fraction);
    Stroke out{s[0]};
    for (size_t i = 1; i < s.size() && left > 0; ++i) {
        double len = std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
        if (len <= left) {
            out.push_back(s[i]);
            left -= len;
        } else {
            // Here len > left > 0, so the division is sound. The chevron's two arms are equally
            // long: at fraction 0.75 the first is whole and the second stops at its middle.
            double t = left / len;
            out.push_back(
                {s[i - 1].x + (s[i].x - s[i - 1].x) * t, s[i - 1].y + (s[i].y - s[i - 1].y) * t});
            left = 0;
        }
    }
    return out;
}

// The word "Veltra" in single strokes of a geometric sans: each letter a few strokes on the
// baseline, 12 pixels apart.
std::vector<std::vector<Stroke>> veltra_letters() {
    const double b = BASELINE, h = CAP_HEIGHT, xh = X_HEIGHT;
    std::vector<std::vector<Stroke>> letters;
    // `x` is the left edge of the next letter and moves on by the letter's width plus 12; the l
    // has no width. The word runs from 140 to 339, about centred on the emblem's x of 240.
    double x = 140;
    letters.push_back({{{x, b - h}, {x + 18, b}, {x + 36, b - h}}});  // V
    x += 36 + 12;
    letters.push_back(
        {join({{x, b - 16}, {x + 32, b - 16}}, arc({x + 16, b - 16}, 16, 0, 320))});  // e
    x += 32 + 12;
    letters.push_back({{{x, b - h - 2}, {x, b}}});  // l
    x += 12;
    letters.push_back({join({{x + 7, b - 42}, {x + 7, b - 7}}, arc({x + 14, b - 7}, 7, 180, 270)),
                       {{x, b - xh}, {x + 18, b - xh}}});  // t
    x += 18 + 12;
    letters.push_back({{{x, b - xh}, {x, b}}, arc({x + 14, b - 18}, 14, 180, 60)});  // r
    x += 21 + 12;
    letters.push_back({arc({x + 16, b - 16}, 16, 30, 390), {{x + 32, b - xh}, {x + 32, b}}});  // a
    return letters;
}

class ListWriter {
  public:
    void put(DisplayListOpcode op, uint32_t fields = 0) { words.push_back(dl_word(op, fields)); }
    void vertex(Point p) {
        words.push_back(
            dl_vertex_fine_word(int32_t(std::lround(p.x * 16)), int32_t(std::lround(p.y * 16))));
    }
    // A stroke as capsules between successive points; with round caps the joints close.
    void stroke(const Stroke& s) {
        // Line vertices are taken in pairs, so inner points are written twice: 3 points make 4
        // vertices. A stroke of one point, as reveal() gives at fraction 0, draws nothing.
        for (size_t i = 1; i < s.size(); ++i) {
            vertex(s[i - 1]);
            vertex(s[i]);
        }
    }
    std::vector<uint32_t> words;
};

}  // namespace

std::vector<uint32_t> logo_frame_words(uint32_t frame) {
    ListWriter w;
    const double dawn = ease_out(progress(frame, 0, 24));
    // The clear values must be set before the clear that uses them. The background rises from
    // black over the first 24 frames.
    w.put(DL_CLEAR_RGB, mix(0x000000, BACKGROUND, dawn));
    w.put(DL_CLEAR_TAG, 0);
    w.put(DL_CLEAR_BUFFERS, 7);
    w.put(DL_SET_TAG, 0);

    // A faint sky, lighter at the top, and a glow behind the emblem.
    w.put(DL_RGB, 0x1C3460);
    w.put(DL_ALPHA, uint32_t(std::lround(26 * dawn)));
    w.put(DL_BEGIN_PRIMS, PRIM_EDGE_ABOVE);
    // The three strips overlap: above y = 60 all of them add their tint, between 120 and 180 just
    // one, which makes the sky lighter towards the top.
    for (double y : {60.0, 120.0, 180.0}) {
        w.vertex({0, y});
        w.vertex({PANEL_WIDTH, y});
    }
    w.put(DL_RGB, GLOW);
    w.put(DL_ALPHA, uint32_t(std::lround(20 * dawn)));
    w.put(DL_BEGIN_PRIMS, PRIM_POINTS);
    // Discs laid over one another build the glow up in steps: four layers within 58 pixels of the
    // centre, one at the rim.
    for (double r : {112.0, 90.0, 72.0, 58.0}) {
        w.put(DL_POINT_RADIUS, uint32_t(r * 16));
        w.vertex(EMBLEM_CENTRE);
    }
    w.put(DL_ALPHA, 255);

    // Strokes fade in by colour, never by alpha: overlapping capsules of one stroke would
    // otherwise show their joints.
    w.put(DL_BEGIN_PRIMS, PRIM_LINES);
    // One ripple leaves the ring as the name completes, behind everything else.
    const double pulse = progress(frame, 112, 34);
    // Drawn on frames 113 to 145, while the radius grows from 48 towards 88 and the colour sinks
    // into the background.
    if (pulse > 0 && pulse < 1) {
        w.put(DL_RGB, mix(RING, BACKGROUND, pulse));
        w.put(DL_LINE_THICKNESS, 32);
        w.stroke(arc(EMBLEM_CENTRE, RING_RADIUS + 40 * ease_out(pulse), 0, 360));
    }
    const double ring = ease_out(progress(frame, 8, 40));
    if (ring > 0) {
        w.put(DL_RGB, RING);
        w.put(DL_LINE_THICKNESS, RING_PEN);
        // Runs clockwise from the top: at half progress the arc goes from 90 to -90 degrees, the
        // bottom of the ring.
        w.stroke(arc(EMBLEM_CENTRE, RING_RADIUS, 90, 90 - 360 * ring));
    }
    // Twelve pins around the ring, lit one after another clockwise from the top.
    w.put(DL_LINE_THICKNESS, TICK_PEN);
    for (int k = 0; k < 12; ++k) {
        // Pin k starts at frame 30 + 3k and takes 6 frames, so the last one is fully lit at frame
        // 69.
        double lit = progress(frame, 30 + 3 * k, 6);
        if (lit <= 0)
            continue;
        // The first pin stands at 75 degrees, 15 to the right of the top, and the others follow
        // every 30 degrees.
        double a = (75 - 30 * k) * std::numbers::pi / 180;
        w.put(DL_RGB, mix(BACKGROUND, mix(RING, BACKGROUND, 0.35), lit));
        w.vertex({EMBLEM_CENTRE.x + 56 * std::cos(a), EMBLEM_CENTRE.y - 56 * std::sin(a)});
        w.vertex({EMBLEM_CENTRE.x + 63 * std::cos(a), EMBLEM_CENTRE.y - 63 * std::sin(a)});
    }
    const double chevron = ease_out(progress(frame, 40, 36));
    if (chevron > 0) {
        const Point c = EMBLEM_CENTRE;
        w.put(DL_RGB, CHEVRON);
        w.put(DL_LINE_THICKNESS, CHEVRON_PEN);
        w.stroke(reveal({{c.x - 24, c.y - 20}, {c.x, c.y + 24}, {c.x + 24, c.y - 20}}, chevron));
    }

    w.put(DL_RGB, LETTERS);
    w.put(DL_LINE_THICKNESS, LETTER_PEN);
    const auto letters = veltra_letters();
    for (size_t i = 0; i < letters.size(); ++i) {
        // Letters start 7 frames apart and take 24 each, so neighbours overlap; the last runs from
        // frame 66 + 35 = 101 to 125. All strokes of one letter grow together.
        double written = ease_out(progress(frame, 66 + 7 * uint32_t(i), 24));
        if (written <= 0)
            continue;
        for (const Stroke& s : letters[i])
            w.stroke(reveal(s, written));
    }

    const double underline = ease_out(progress(frame, 104, 22));
    if (underline > 0) {
        w.put(DL_RGB, RING);
        w.put(DL_LINE_THICKNESS, UNDERLINE_PEN);
        // Grows both ways from x = 240, reaching 136 and 344 at frame 126.
        w.vertex({240 - 104 * underline, BASELINE + 14});
        w.vertex({240 + 104 * underline, BASELINE + 14});
    }
    w.words.push_back(DL_WORD_LIST_END);
    return w.words;
}

std::optional<uint32_t> LogoStatus::frame() const {
    uint32_t f = frame_.load(std::memory_order_acquire);
    if (f == NONE)
        return std::nullopt;
    return f;
}

RoutineStep LogoRoutine::step(FramePort& port) {
    // The display may still need the list in memory until its swap completes, so nothing is
    // written before then. The same wait ensures that Finished is not reported until the last list
    // has been taken.
    if (port.swap_incomplete())
        return RoutineStep::Waiting;
    if (next_frame_ == LOGO_FRAMES) {
        reset();
        return RoutineStep::Finished;
    }
    std::vector<uint32_t> words = logo_frame_words(next_frame_);
    port.write_list(0, words);
    port.set_list_fill(uint32_t(words.size() * 4));
    // The frame is named before the swap is requested: list_taken() copies the requested number,
    // and would otherwise pick up the previous frame's.
    status_.show(next_frame_++);
    port.request_swap();
    return RoutineStep::Waiting;
}

// Rewinds to frame 0 and empties all three stages of the status; the list memory and the port are
// left alone.
void LogoRoutine::reset() {
    next_frame_ = 0;
    status_.clear();
}

}  // namespace novixemu
