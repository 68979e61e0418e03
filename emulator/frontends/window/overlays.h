// What the window draws over the panel: the status line, the key list (F1) and the touch
// crosshair. They are drawn in the window only; captures, screenshots, recordings and the tag
// buffer never contain them.
//
// Contract
// - Text overlays are images in panel pixels (overlay_font.h), scaled with the panel, nearest.
// - The status line sits at the panel's top-left corner; the key list in its centre, one line
//   for every row of the key table (key_table.h) and one for the mouse.
// - The crosshair marks the panel pixel under the mouse while the mouse is over the panel, in
//   yellow while the button is down.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/window/panel_placement.h"
#include "session/front_end.h"

namespace novixemu {

struct OverlayImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

struct HelpLine {
    const char* key;
    const char* what;
};
// Every row of the key table, then the mouse.
std::vector<HelpLine> help_lines();

std::string status_text(const RunStatus& status);
OverlayImage status_image(const std::string& text);
OverlayImage help_image();

struct OverlaySwitches {
    bool status = false;
    bool help = false;
    bool crosshair = false;
};

class Overlays {
  public:
    explicit Overlays(SDL_Renderer* renderer) : renderer_(renderer) {}
    Overlays(const Overlays&) = delete;
    Overlays& operator=(const Overlays&) = delete;
    ~Overlays();

    // `bottom` (may be null): an image along the panel's bottom edge (the inspector's lines).
    void draw(const PanelRectangle& panel, const OverlaySwitches& on, const RunStatus& status,
              std::optional<PanelPoint> mouse, bool pressed, const OverlayImage* bottom = nullptr);

  private:
    void draw_image(SDL_Texture*& texture, const OverlayImage& image, const PanelRectangle& panel,
                    int x, int y);
    void draw_crosshair(const PanelRectangle& panel, PanelPoint at, bool pressed);

    SDL_Renderer* renderer_;
    SDL_Texture* status_texture_ = nullptr;
    SDL_Texture* help_texture_ = nullptr;
    SDL_Texture* bottom_texture_ = nullptr;
    std::optional<OverlayImage> help_;
};

}  // namespace novixemu
