#include "core/calibration.h"

#include <algorithm>
#include <cmath>

#include "render/display_list_words.h"
#include "render/renderer.h"

namespace novixemu {
namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// Fine vertex at the centre of pixel (x, y), so the dot sits exactly where a tap on that pixel
// lands.
uint32_t pixel_centre_vertex(ScreenPoint p) {
    return dl_vertex_fine_word(p.x * 16 + 8, p.y * 16 + 8);
}

// A ripple leaves the dot every RIPPLE_PERIOD frames and fades out as it grows.
constexpr uint32_t RIPPLE_PERIOD = 48;

void append_ripple(std::vector<uint32_t>& w, ScreenPoint p, uint32_t phase) {
    uint32_t radius_16ths = 8 * 16 + phase * 18 * 16 / RIPPLE_PERIOD;
    uint32_t alpha = 160 - phase * 160 / RIPPLE_PERIOD;
    w.push_back(dl_word(DL_ALPHA, alpha));
    w.push_back(dl_word(DL_POINT_RADIUS, radius_16ths));
    w.push_back(pixel_centre_vertex(p));
}

}  // namespace

std::optional<TouchTransform> solve_touch_transform(const std::array<ScreenPoint, 3>& s,
                                                    const std::array<RawMean, 3>& r) {
    // Cramer's rule on [rx ry 1] [a b c]^T = sx (and likewise for d e f with sy).
    double det = r[0].x * (r[1].y - r[2].y) - r[0].y * (r[1].x - r[2].x) +
                 (r[1].x * r[2].y - r[2].x * r[1].y);
    // det is twice the raw triangle's area: under one square raw unit the taps were in one place
    // or on one line, and the solution would be noise.
    if (!(std::fabs(det) >= 1.0))
        return std::nullopt;
    auto solve_row = [&](double v0, double v1, double v2, double out[3]) {
        out[0] = (v0 * (r[1].y - r[2].y) - r[0].y * (v1 - v2) + (v1 * r[2].y - v2 * r[1].y)) / det;
        out[1] = (r[0].x * (v1 - v2) - v0 * (r[1].x - r[2].x) + (r[1].x * v2 - r[2].x * v1)) / det;
        out[2] = (r[0].x * (r[1].y * v2 - r[2].y * v1) - r[0].y * (r[1].x * v2 - r[2].x * v1) +
                  v0 * (r[1].x * r[2].y - r[2].x * r[1].y)) /
                 det;
    };
    double x[3], y[3];
    solve_row(s[0].x, s[1].x, s[2].x, x);
    solve_row(s[0].y, s[1].y, s[2].y, y);
    int32_t q[6];
    const double values[6] = {x[0], x[1], x[2], y[0], y[1], y[2]};
    for (int i = 0; i < 6; ++i) {
        double v = std::round(values[i] * 65536.0);
        if (!(v >= -2147483648.0 && v <= 2147483647.0))
            return std::nullopt;
        q[i] = int32_t(v);
    }
    return TouchTransform{q[0], q[1], q[2], q[3], q[4], q[5]};
}

std::vector<uint32_t> CalibrationSession::frame_words(uint32_t frame) const {
    std::vector<uint32_t> w;
    if (finished()) {
        w.push_back(DL_WORD_LIST_END);
        return w;
    }
    ScreenPoint p = CALIBRATION_TARGETS[target_];
    // The prompt may leave any state behind: clip, tag, transform. The dot draws with its own and
    // writes no tag, so the prompt's objects stay touchable.
    w.push_back(dl_word(DL_PUSH_STATE, 0));
    w.push_back(dl_word(DL_CLIP_ORIGIN, 0));
    w.push_back(dl_word(DL_CLIP_SIZE, uint32_t(PANEL_WIDTH) << 10 | PANEL_HEIGHT));
    w.push_back(dl_word(DL_TAG_MASK, 0));
    w.push_back(dl_word(DL_LINE_THICKNESS, 8));
    w.push_back(dl_word(DL_ALPHA, 150));
    w.push_back(dl_word(DL_RGB, rgb(170, 190, 210)));
    w.push_back(dl_word(DL_BEGIN_PRIMS, PRIM_LINES));
    const int32_t cx = p.x * 16 + 8, cy = p.y * 16 + 8, arm = 22 * 16, gap = 12 * 16;
    for (int sign : {-1, 1}) {
        w.push_back(dl_vertex_fine_word(cx + sign * gap, cy));
        w.push_back(dl_vertex_fine_word(cx + sign * arm, cy));
        w.push_back(dl_vertex_fine_word(cx, cy + sign * gap));
        w.push_back(dl_vertex_fine_word(cx, cy + sign * arm));
    }
    w.push_back(dl_word(DL_BEGIN_PRIMS, PRIM_POINTS));
    if (pressed_) {
        // Held: the ripples stop and the dot lights up green until the finger lifts.
        w.push_back(dl_word(DL_RGB, rgb(90, 230, 120)));
        w.push_back(dl_word(DL_ALPHA, 110));
        w.push_back(dl_word(DL_POINT_RADIUS, 16 * 16));
        w.push_back(pixel_centre_vertex(p));
    } else {
        w.push_back(dl_word(DL_RGB, rgb(255, 200, 60)));
        uint32_t age = frame;
        append_ripple(w, p, age % RIPPLE_PERIOD);
        append_ripple(w, p, (age + RIPPLE_PERIOD / 2) % RIPPLE_PERIOD);
    }
    w.push_back(dl_word(DL_ALPHA, 255));
    w.push_back(dl_word(DL_RGB, rgb(255, 255, 255)));
    w.push_back(dl_word(DL_POINT_RADIUS, 9 * 16));
    w.push_back(pixel_centre_vertex(p));
    w.push_back(dl_word(DL_RGB, pressed_ ? rgb(40, 170, 70) : rgb(230, 60, 40)));
    w.push_back(dl_word(DL_POINT_RADIUS, 6 * 16));
    w.push_back(pixel_centre_vertex(p));
    w.push_back(dl_word(DL_POP_STATE, 0));
    w.push_back(DL_WORD_LIST_END);
    return w;
}

void CalibrationSession::take_press(const TargetPress& press) {
    if (finished())
        return;
    pressed_ = press.pressed;
    if (!press.complete || press.samples == 0)
        return;
    means_[target_] = {double(press.sum_x) / press.samples, double(press.sum_y) / press.samples};
    ++target_;
    pressed_ = false;
}

std::optional<TouchTransform> CalibrationSession::solve() const {
    if (!finished())
        return std::nullopt;
    std::array<RawMean, 3> raw = means_;
    return solve_touch_transform(CALIBRATION_TARGETS, raw);
}

RoutineStep CalibrationRoutine::step(FramePort& port) {
    if (port.swap_incomplete())
        return RoutineStep::Waiting;
    if (!running_) {
        running_ = true;
        session_ = CalibrationSession();
        solved_.reset();
        frame_of_target_ = 0;
        shown_index_ = 0;
        sequence_ = next_sequence_++;
        // The prompt stays as the program built it: the dot goes after it. A prompt so long that
        // the dot no longer fits loses its tail to the dot rather than the dot being left out.
        const uint32_t dot_bytes = uint32_t(session_.frame_words(0).size() * 4);
        at_ = std::min(port.list_fill() & ~3u, MEM_DISPLAY_LIST_SIZE - dot_bytes);
    } else {
        const TargetPress press = port.target_press();
        if (press.sequence == sequence_)
            session_.take_press(press);
    }
    if (session_.finished()) {
        running_ = false;
        // Display-list memory keeps the prompt alone, ended, as the program built it.
        port.write_list(at_, session_.frame_words(0));
        solved_ = session_.solve();
        return RoutineStep::Finished;
    }
    if (session_.target_index() != shown_index_) {
        shown_index_ = session_.target_index();
        frame_of_target_ = 0;
        sequence_ = next_sequence_++;
    }
    port.write_list(at_, session_.frame_words(frame_of_target_++));
    port.attach_target(
        CalibrationTarget{sequence_, shown_index_, CALIBRATION_TARGETS[shown_index_]});
    port.request_swap();
    return RoutineStep::Waiting;
}

void CalibrationRoutine::reset() {
    running_ = false;
    solved_.reset();
    next_sequence_ = 1;
}

}  // namespace novixemu
