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

namespace {

// The software renderer, unless SDL_RENDER_DRIVER names another; it is asked for without vsync,
// which it could only imitate by sleeping, while the display's own clock already paces the frames.
// A video driver without a framebuffer of its own (Wayland, KMS) has no software window: then
// the renderer SDL chooses, with vsync where it has it.
SDL_Renderer* make_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = nullptr;
    if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER); !named || !*named)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    return renderer;
}

}  // namespace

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
    // The panel is one 480 x 272 picture a frame, scaled by copying pixels: SDL's software
    // renderer does that into the window's own framebuffer (shared memory with the X server, a DIB
    // on Windows) and loads no GL driver, whose libraries (on a machine without a GPU, a
    // rasteriser with its own compiler) map several times the whole emulator's memory. With
    // framebuffer acceleration on, SDL would make that framebuffer a texture of an accelerated
    // renderer: GL again. At the hint's normal priority, so the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("Veltra panel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               WINDOW_PANEL_WIDTH * int(scale_), WINDOW_PANEL_HEIGHT * int(scale_),
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_)
        renderer_ = make_renderer(window_);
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
                           const NoticeBoard& notices, const OverlayImage* bottom) {
    set_title(status);
    if (!have_picture_)
        return;
    const PanelRectangle p = panel();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
    SDL_RenderClear(renderer_);
    const SDL_Rect at{p.x, p.y, p.width, p.height};
    SDL_RenderCopy(renderer_, picture_, nullptr, &at);
    overlays_->draw(p, on, status, mouse, pressed, notices, bottom);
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

std::string Presentation::zoom(int steps) {
    if (fullscreen_)
        return "zoom: the window is full screen (F11 leaves it)";
    const int wanted = std::clamp(int(scale_) + steps, 1, int(MAX_WINDOW_SCALE));
    const uint32_t fits = largest_fitting_scale();
    if (steps > 0 && uint32_t(wanted) > fits) {
        char line[96];
        std::snprintf(line, sizeof line, "zoom: scale %u is the largest the screen has room for",
                      fits);
        return line;
    }
    scale_ = uint32_t(wanted);
    const int width = WINDOW_PANEL_WIDTH * int(scale_), height = WINDOW_PANEL_HEIGHT * int(scale_);
    SDL_SetWindowSize(window_, width, height);
    // A window grown where it stood may reach past the screen's edge: it moves back onto it.
    const SDL_Rect room = usable_room();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_SetWindowPosition(window_, std::clamp(x, room.x, std::max(room.x, room.x + room.w - width)),
                          std::clamp(y, room.y, std::max(room.y, room.y + room.h - height)));
    return {};
}

// The usable part of the screen the window is on (without task bars and docks), less the frame
// the window manager draws around the window: where the window's inside may be.
SDL_Rect Presentation::usable_room() const {
    SDL_Rect usable{0, 0, 1920, 1080};
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    return {usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
}

uint32_t Presentation::largest_fitting_scale() const {
    const SDL_Rect room = usable_room();
    return choose_scale(MAX_WINDOW_SCALE, room.w, room.h).scale;
}

bool Presentation::window_manager_frames() const {
    int top = 0, left = 0, bottom = 0, right = 0;
    return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}

void Presentation::toggle_fullscreen() {
    if (fullscreen_) {
        if (fullscreen_by_hand_) {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        fullscreen_ = false;
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    fullscreen_ = true;
    fullscreen_by_hand_ = !window_manager_frames();
    if (!fullscreen_by_hand_) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect screen{0, 0, windowed_.w, windowed_.h};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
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
