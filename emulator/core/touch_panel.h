// The emulated resistive touch panel and the chip's touch registers.
//
// Contract
// - A front end (mouse, touch script, autopilot) says where the panel is touched in screen pixels
//   (x 0..479 to the right, y 0..271 downward) and whether it is pressed.
// - The panel itself does not know the screen: it reports raw coordinates through a fixed affine
//   map that is slightly skewed, as the resistive layers of a real panel are (y reversed, scales
//   near 2 raw units a pixel, a small shear, an offset). Raw values are whole units, 0..1023.
// - The chip turns a raw sample into REG_TOUCH_POSITION with the six 16.16 transform
//   coefficients: x = (a raw_x + b raw_y + c) / 65536, y = (d raw_x + e raw_y + f) / 65536,
//   rounded to the nearest pixel and saturated to signed 16 bits. Reset: the identity, so an
//   uncalibrated chip reports raw coordinates.
// - REG_TOUCHED_TAG is the tag buffer of the frame just rendered at the reported position; 0 with
//   no touch or when that position is off the panel.
// - Everything here is a pure function of its arguments; the display thread calls
//   sample_touch_registers once per displayed frame and stores the result in the registers.
#pragma once

#include <cstdint>

#include "core/chip_face.h"

namespace novixemu {

// REG_TOUCH_POSITION while nothing touches: -32768 in both halves.
inline constexpr uint32_t TOUCH_POSITION_NONE = 0x80008000u;

// What the panel's converter reports, in raw units; only meaningful while pressed.
struct RawTouch {
    int32_t x = 0;
    int32_t y = 0;
    bool pressed = false;
};

// The chip's six transform registers, each a signed 16.16 value; c and f are pixels in 16.16.
struct TouchTransform {
    int32_t a = 0x10000;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0x10000;
    int32_t f = 0;

    friend bool operator==(const TouchTransform&, const TouchTransform&) = default;
};

// The panel's fixed map from a screen position to raw units.
RawTouch panel_raw_touch(const ScreenTouch& touch);

struct TouchPosition {
    int16_t x = 0;
    int16_t y = 0;
};

// A raw sample through the transform registers, rounded to the nearest pixel, saturated.
TouchPosition transform_raw_touch(const TouchTransform& transform, int32_t raw_x, int32_t raw_y);

constexpr uint32_t pack_touch_position(TouchPosition p) {
    return uint32_t(uint16_t(p.x)) << 16 | uint16_t(p.y);
}

struct TouchRegisters {
    uint32_t position = TOUCH_POSITION_NONE;  // REG_TOUCH_POSITION
    uint8_t tag = 0;                          // REG_TOUCHED_TAG
    RawTouch raw;                             // what the converter measured this frame
};

// The touch registers of one displayed frame: `touch` is where the front end touched while the
// frame was shown, `frame` the picture and tag buffer just rendered.
TouchRegisters sample_touch_registers(const ScreenTouch& touch, const TouchTransform& transform,
                                      const Frame& frame);

}  // namespace novixemu
