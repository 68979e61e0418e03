// What the window draws over the panel: the status line, the key list (F1), the touch crosshair
// and the run's notices. They are drawn in the window only; captures, screenshots, recordings
// and the tag buffer never contain them.
//
// Contract
// - Text overlays are images in panel pixels (overlay_font.h), scaled with the panel, nearest.
// - The status line sits at the panel's top-left corner; the key list in its centre, one line
//   for every row of the key table (key_table.h) and one for the mouse.
// - The crosshair marks the panel pixel under the mouse while the mouse is over the panel, in
//   yellow while the button is down.
// - Notices (a screenshot written and where, a recording started or written, an output that
//   failed, a zoom the screen has no room for) stand at the panel's foot, the newest lowest, for
//   NOTICE_TIME each; at most NOTICES_SHOWN at once. A line longer than the panel is wide is
//   broken, after a '/' or a space where it can be. Failures are drawn in red.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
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

inline constexpr std::chrono::milliseconds NOTICE_TIME{4000};
inline constexpr size_t NOTICES_SHOWN = 3;

struct Notice {
    std::string line;
    NoticeKind kind = NoticeKind::Done;
    std::chrono::steady_clock::time_point until;
};

class NoticeBoard {
  public:
    void show(std::string line, NoticeKind kind, std::chrono::steady_clock::time_point now);
    // Drops the notices whose time is over; true when any is left.
    bool update(std::chrono::steady_clock::time_point now);
    const std::deque<Notice>& notices() const { return notices_; }

  private:
    std::deque<Notice> notices_;
};

// `line` in pieces that each fit the panel's width in the overlay font.
std::vector<std::string> notice_rows(const std::string& line);
OverlayImage notice_image(const std::deque<Notice>& notices);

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
              std::optional<PanelPoint> mouse, bool pressed, const NoticeBoard& notices,
              const OverlayImage* bottom = nullptr);

  private:
    void draw_image(SDL_Texture*& texture, const OverlayImage& image, const PanelRectangle& panel,
                    int x, int y);
    void draw_crosshair(const PanelRectangle& panel, PanelPoint at, bool pressed);

    SDL_Renderer* renderer_;
    SDL_Texture* status_texture_ = nullptr;
    SDL_Texture* help_texture_ = nullptr;
    SDL_Texture* notice_texture_ = nullptr;
    SDL_Texture* bottom_texture_ = nullptr;
    std::optional<OverlayImage> help_;
};

}  // namespace novixemu
