// Where the 480 x 272 panel sits in the window, and which panel pixel a window point is.
//
// Contract
// - choose_scale(): `requested` 1..8 as the record asks, 0 for "choose": 2, or the largest whole
//   scale whose window fits the usable screen area (at least 1). A requested scale whose window
//   does not fit is reduced to the largest that does, and `reduced` is set so the window can say
//   so.
// - place_panel(): in an output of `width` x `height` pixels, the panel letterboxed at the largest
//   whole scale that fits (at least 1, then centred and cut where the output is smaller), or,
//   `fitted`, as large as fits at any scale with its shape kept. Always centred.
// - panel_point(): the panel pixel under output pixel (x, y), or nullopt outside the panel.
#pragma once

#include <cstdint>
#include <optional>

namespace novixemu {

inline constexpr int WINDOW_PANEL_WIDTH = 480;
inline constexpr int WINDOW_PANEL_HEIGHT = 272;
inline constexpr uint32_t MAX_WINDOW_SCALE = 8;

struct ScaleChoice {
    uint32_t scale = 2;
    bool reduced = false;
};
ScaleChoice choose_scale(uint32_t requested, int usable_width, int usable_height);

struct PanelRectangle {
    int x = 0, y = 0, width = WINDOW_PANEL_WIDTH, height = WINDOW_PANEL_HEIGHT;
};
PanelRectangle place_panel(int width, int height, bool fitted);

struct PanelPoint {
    int32_t x = 0, y = 0;
};
std::optional<PanelPoint> panel_point(const PanelRectangle& panel, int x, int y);

}  // namespace novixemu
