#include "core/touch_panel.h"

#include <algorithm>

#include "render/renderer.h"

namespace novixemu {
namespace {

// The panel's skew in 1/256 raw unit per pixel, and its offsets in raw units. The y layer runs
// bottom to top; both layers lean a little, so a calibration has to solve all six coefficients.
constexpr int32_t RAW_X_PER_PIXEL_X = 497;  // 1.941
constexpr int32_t RAW_X_PER_PIXEL_Y = 15;   // 0.059
constexpr int32_t RAW_X_OFFSET = 62;
constexpr int32_t RAW_Y_PER_PIXEL_X = 10;    // 0.039
constexpr int32_t RAW_Y_PER_PIXEL_Y = -489;  // -1.910
constexpr int32_t RAW_Y_OFFSET = 590;
constexpr int32_t RAW_MAX = 1023;

// Rounds a value in 1/256 to the nearest whole unit, halves upward (floor of value + 1/2).
int32_t round_256ths(int32_t value_256ths) {
    return (value_256ths + 128) >> 8;
}

int16_t saturate16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

RawTouch panel_raw_touch(const ScreenTouch& touch) {
    if (!touch.pressed)
        return {};
    int32_t x =
        round_256ths(RAW_X_PER_PIXEL_X * touch.x + RAW_X_PER_PIXEL_Y * touch.y) + RAW_X_OFFSET;
    int32_t y =
        round_256ths(RAW_Y_PER_PIXEL_X * touch.x + RAW_Y_PER_PIXEL_Y * touch.y) + RAW_Y_OFFSET;
    // The converter is 10 bits wide: a touch beyond the glass saturates rather than wrapping.
    return {std::clamp(x, 0, RAW_MAX), std::clamp(y, 0, RAW_MAX), true};
}

TouchPosition transform_raw_touch(const TouchTransform& t, int32_t raw_x, int32_t raw_y) {
    int64_t x = int64_t(t.a) * raw_x + int64_t(t.b) * raw_y + t.c;
    int64_t y = int64_t(t.d) * raw_x + int64_t(t.e) * raw_y + t.f;
    // Nearest pixel, halves upward; an arithmetic shift floors negative values too.
    return {saturate16((x + 0x8000) >> 16), saturate16((y + 0x8000) >> 16)};
}

TouchRegisters sample_touch_registers(const ScreenTouch& touch, const TouchTransform& transform,
                                      const Frame& frame) {
    TouchRegisters r;
    r.raw = panel_raw_touch(touch);
    if (!r.raw.pressed)
        return r;
    TouchPosition p = transform_raw_touch(transform, r.raw.x, r.raw.y);
    r.position = pack_touch_position(p);
    // The chip looks the tag up where it believes the touch is, so an uncalibrated panel finds
    // the wrong object, or none.
    if (p.x >= 0 && p.x < PANEL_WIDTH && p.y >= 0 && p.y < PANEL_HEIGHT) {
        r.tag = frame.tag[size_t(p.y) * PANEL_WIDTH + size_t(p.x)];
    }
    return r;
}

}  // namespace novixemu
