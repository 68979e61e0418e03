/*
 * Sizes the panel for a window and maps output points back to panel pixels. panel_point() needs
 * the rectangle place_panel() gives for the same output.
 */
#include "frontends/window/panel_placement.h"

#include <algorithm>
#include <cmath>

namespace novixemu {

// Integer division drops the partial scale: 1920 x 1080 gives min(4, 3) = 3, so a request of 0
// yields 2, and 4 yields 3 with reduced set.
ScaleChoice choose_scale(uint32_t requested, int usable_width, int usable_height) {
    const int fits = std::max(
        1, std::min(usable_width / WINDOW_PANEL_WIDTH, usable_height / WINDOW_PANEL_HEIGHT));
    if (requested == 0)
        return {uint32_t(std::min(fits, 2)), false};
    if (requested > uint32_t(fits))
        return {uint32_t(fits), true};
    return {requested, false};
}

PanelRectangle place_panel(int width, int height, bool fitted) {
    PanelRectangle r;
    if (fitted) {
        const double scale =
            std::min(double(width) / WINDOW_PANEL_WIDTH, double(height) / WINDOW_PANEL_HEIGHT);
        r.width = std::max(1, int(std::lround(WINDOW_PANEL_WIDTH * scale)));
        r.height = std::max(1, int(std::lround(WINDOW_PANEL_HEIGHT * scale)));
    } else {
        const int scale =
            std::max(1, std::min(width / WINDOW_PANEL_WIDTH, height / WINDOW_PANEL_HEIGHT));
        r.width = WINDOW_PANEL_WIDTH * scale;
        r.height = WINDOW_PANEL_HEIGHT * scale;
    }
    // Negative where the panel is larger than the output, which cuts opposite sides about evenly.
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

std::optional<PanelPoint> panel_point(const PanelRectangle& panel, int x, int y) {
    const int64_t dx = int64_t(x) - panel.x, dy = int64_t(y) - panel.y;
    if (dx < 0 || dy < 0 || dx >= panel.width || dy >= panel.height)
        return std::nullopt;
    // dx is below panel.width, so the result stays below 480: at width 960, dx 959 gives 479.
    return PanelPoint{int32_t(dx * WINDOW_PANEL_WIDTH / panel.width),
                      int32_t(dy * WINDOW_PANEL_HEIGHT / panel.height)};
}

}  // namespace novixemu
