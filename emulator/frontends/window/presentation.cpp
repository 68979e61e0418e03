#include "frontends/window/presentation.h"

#include <algorithm>
#include <cstdio>

namespace novixemu {

Presentation::~Presentation() {
    overlays_.reset();
    if (picture_)
        SDL_DestroyTexture(picture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool Presentation::open(uint32_t requested_scale, std::string& error) {
    SDL_Rect usable{0, 0, 1920, 1080};
    SDL_GetDisplayUsableBounds(0, &usable);
    const ScaleChoice choice = choose_scale(requested_scale, usable.w, usable.h);
    if (choice.reduced) {
        std::fprintf(stderr,
                     "novixemu: NOVIXEMU_SCALE=%u needs a %u x %u window, larger than the "
                     "screen's %d x %d: using scale %u\n",
                     requested_scale, WINDOW_PANEL_WIDTH * requested_scale,
                     WINDOW_PANEL_HEIGHT * requested_scale, usable.w, usable.h, choice.scale);
    }
    scale_ = choice.scale;
    // Nearest-neighbour scaling keeps the panel's pixels square and sharp; textures take the
    // hint when they are created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window_ = SDL_CreateWindow("Veltra panel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               WINDOW_PANEL_WIDTH * int(scale_), WINDOW_PANEL_HEIGHT * int(scale_),
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_) {
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     WINDOW_PANEL_WIDTH, WINDOW_PANEL_HEIGHT);
    }
    if (!picture_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(window_, WINDOW_PANEL_WIDTH / 2, WINDOW_PANEL_HEIGHT / 2);
    overlays_ = std::make_unique<Overlays>(renderer_);
    return true;
}

void Presentation::take_picture(const uint32_t* rgb) {
    SDL_UpdateTexture(picture_, nullptr, rgb, WINDOW_PANEL_WIDTH * 4);
    have_picture_ = true;
}

PanelRectangle Presentation::panel() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return place_panel(w, h, fitted_);
}

void Presentation::present(const RunStatus& status, const OverlaySwitches& on,
                           std::optional<PanelPoint> mouse, bool pressed,
                           const OverlayImage* bottom) {
    set_title(status);
    if (!have_picture_)
        return;
    const PanelRectangle p = panel();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
    SDL_RenderClear(renderer_);
    const SDL_Rect at{p.x, p.y, p.width, p.height};
    SDL_RenderCopy(renderer_, picture_, nullptr, &at);
    overlays_->draw(p, on, status, mouse, pressed, bottom);
    SDL_RenderPresent(renderer_);
}

void Presentation::set_title(const RunStatus& status) {
    char title[96];
    std::snprintf(title, sizeof title, "Veltra panel - %.1f frames/s%s%s%s",
                  status.frames_per_second, status.paused ? " - paused" : "",
                  status.fast_forward ? " - fast forward" : "",
                  status.recording ? " - recording" : "");
    if (title_ != title) {
        title_ = title;
        SDL_SetWindowTitle(window_, title);
    }
}

void Presentation::zoom(int steps) {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)
        return;
    scale_ = uint32_t(std::clamp(int(scale_) + steps, 1, int(MAX_WINDOW_SCALE)));
    SDL_SetWindowSize(window_, WINDOW_PANEL_WIDTH * int(scale_), WINDOW_PANEL_HEIGHT * int(scale_));
}

void Presentation::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::optional<PanelPoint> Presentation::panel_point_at(int window_x, int window_y) const {
    // In a high-DPI window the output has more pixels than the window has points.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const int x = int(int64_t(window_x) * ow / std::max(ww, 1));
    const int y = int(int64_t(window_y) * oh / std::max(wh, 1));
    return panel_point(panel(), x, y);
}

}  // namespace novixemu
