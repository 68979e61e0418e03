// Presenting frames: the window, its renderer, the panel's streaming texture, and where the
// panel sits in the window (panel_placement.h).
//
// Contract
// - open() makes a resizable window of the panel at the chosen scale (a requested scale whose
//   window would not fit the screen is reduced, with a warning on stderr) and SDL's software
//   renderer, which draws into the window's own framebuffer, loads no GL driver and hands each
//   frame to the display server whole. Where the video driver has no such framebuffer (Wayland),
//   or SDL_RENDER_DRIVER names another renderer, the renderer SDL chooses, with vsync where the
//   driver can.
// - The panel is always drawn with nearest filtering, one texture pixel to a block of screen
//   pixels, and in high-DPI windows it is placed in the output's own pixels.
// - take_picture() replaces the texture's pixels; present() clears, draws the panel and the
//   overlays and shows the result.
// - zoom() changes the window to the next whole scale (1..8), never to one whose window (with
//   its frame) would not fit the usable part of the screen it is on; then it says so instead. A
//   window that grows past the screen's edge where it stands moves back onto the screen.
// - toggle_fullscreen() covers the screen the window is on, and restores the window's place and
//   size when pressed again. A window manager carries full screen out when asked; without one
//   (a bare X server) nobody would, so the window then covers the screen by itself: no frame,
//   the screen's place and size. Whether a manager is there shows in the frame it draws.
// - toggle_fitted() switches between whole-number letterboxing and filling the window.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "frontends/window/overlays.h"
#include "frontends/window/panel_placement.h"
#include "session/front_end.h"

namespace novixemu {

class Presentation {
  public:
    Presentation() = default;
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;
    ~Presentation();

    bool open(uint32_t requested_scale, std::string& error);
    void take_picture(const uint32_t* rgb);
    void present(const RunStatus& status, const OverlaySwitches& on,
                 std::optional<PanelPoint> mouse, bool pressed, const NoticeBoard& notices,
                 const OverlayImage* bottom = nullptr);

    // Empty when done, else the line that says why not.
    std::string zoom(int steps);
    void toggle_fullscreen();
    void toggle_fitted() { fitted_ = !fitted_; }

    // The panel pixel under a point in window coordinates (as SDL gives the mouse).
    std::optional<PanelPoint> panel_point_at(int window_x, int window_y) const;

  private:
    PanelRectangle panel() const;
    void set_title(const RunStatus& status);
    SDL_Rect usable_room() const;
    uint32_t largest_fitting_scale() const;
    bool window_manager_frames() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    std::unique_ptr<Overlays> overlays_;
    uint32_t scale_ = 2;
    bool fitted_ = false;
    bool fullscreen_ = false, fullscreen_by_hand_ = false;
    SDL_Rect windowed_{};  // the window's place and size before full screen
    bool have_picture_ = false;
    std::string title_;
};

}  // namespace novixemu
