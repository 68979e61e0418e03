// One picture of the panel as the display engine draws it and the front ends take it: plain data,
// so that the session and the front ends can hold frames without knowing the engine.
//
// The colour buffer is PANEL_WIDTH x PANEL_HEIGHT pixels, row-major, top row first, each
// 0x00RRGGBB. The tag buffer has the same layout, one byte a pixel: the tag drawn there, 0 for
// none.
#pragma once

#include <array>
#include <cstdint>

namespace novixemu {

inline constexpr int PANEL_WIDTH = 480;
inline constexpr int PANEL_HEIGHT = 272;

struct Frame {
    std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT> rgb{};
    std::array<uint8_t, PANEL_WIDTH * PANEL_HEIGHT> tag{};
};

}  // namespace novixemu
