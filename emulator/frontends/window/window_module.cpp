// libnovixemu-window.so: the window front end, loaded by the library only when a run asks for a
// window (window_loader.cpp). It exports two functions and calls nothing of the
// library's by name: the run loop reaches it, and it reaches the run loop, through the
// interface of session/front_end.h.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/window/events.h"
#include "frontends/window/overlays.h"
#include "frontends/window/presentation.h"
#include "frontends/window/window_inspection.h"
#include "platform/leak_check.h"
#include "session/front_end.h"

namespace novixemu {
namespace {

// SDL's video subsystem allocates inside libdbus and the X libraries (at set-up and while it reads
// events) and never frees all of it, even at SDL_Quit. In a sanitizer build the window's thread
// ignores its allocations while SDL is in use, so that a run with a window leaves a clean leak
// report; the rest of the library is checked by the headless runs.
using IgnoreSdlAllocations = platform::IgnoredAllocations;

constexpr Uint32 RETRY_DELAY_MS = 200;

// Whether this SDL has the video driver `name` at all.
bool sdl_has_driver(const char* name) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        if (const char* driver = SDL_GetVideoDriver(i); driver && std::strcmp(driver, name) == 0)
            return true;
    }
    return false;
}

// Why a Wayland display the environment names cannot be reached; empty when it can be tried. A
// relative WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, and without a full path there the
// Wayland client prints a complaint of its own to stderr and fails (a shell after `su`, say).
std::string unreachable_wayland_display() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name || name[0] == '/' || !sdl_has_driver("wayland"))
        return {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return {};
    return std::string("WAYLAND_DISPLAY=") + name + " is a socket in XDG_RUNTIME_DIR, which is " +
           (runtime && *runtime ? "not a full path" : "not set");
}

// The video drivers for the displays the environment names, in SDL's own order: a driver for a
// display nobody named, or for one that cannot be reached, is not tried, so that its library does
// not print why it found none (the Wayland client's "XDG_RUNTIME_DIR is invalid or not set").
// Empty when this SDL has no driver for a named display (Windows: its own driver, whatever Wine
// passes on from Linux) or none is named (SDL_VIDEODRIVER alone): then SDL chooses as it would.
std::string named_video_drivers() {
    std::string drivers;
    auto add_if_named = [&](const char* variable, const char* driver) {
        const char* value = std::getenv(variable);
        if (value && *value && sdl_has_driver(driver))
            drivers += (drivers.empty() ? "" : ",") + std::string(driver);
    };
    add_if_named("DISPLAY", "x11");
    if (unreachable_wayland_display().empty())
        add_if_named("WAYLAND_DISPLAY", "wayland");
    return drivers;
}

// Why init_video() failed, in one line: the displays named, and the reasons (SDL's, and the
// Wayland display's when it was not tried).
std::string why_no_display(bool sdl_tried) {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            named += named.empty() ? "" : ", ";
            named += std::string(variable) + "=" + value;
        }
    }
    std::string reasons;
    if (sdl_tried) {
        const std::string sdl = SDL_GetError();
        reasons = "SDL: " + (sdl.empty() ? std::string("no video driver could connect") : sdl);
    }
    if (const std::string wayland = unreachable_wayland_display(); !wayland.empty())
        reasons += (reasons.empty() ? "" : "; ") + wayland;
    return "no display can be opened" + (named.empty() ? std::string() : " at " + named) + " (" +
           reasons + ")";
}

// SDL's video on a display the environment names. `sdl_tried` says whether SDL was asked at all:
// not when the only display named cannot be reached and no SDL_VIDEODRIVER chooses, since SDL
// left to itself would try that one anyway.
bool init_video(bool& sdl_tried) {
    sdl_tried = false;
    // The library owns SIGINT and SIGTERM for the whole run; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const std::string drivers = named_video_drivers();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (drivers.empty() && !(chosen && *chosen) && !unreachable_wayland_display().empty())
        return false;
    // At the hints' normal priority: SDL_VIDEODRIVER in the environment still decides.
    if (!drivers.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    sdl_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers open nothing anyone can see.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    return true;
}

// SDL from a successful init_video() to SDL_Quit, which must come after every SDL object.
struct SdlVideo {
    bool open = false;
    ~SdlVideo() {
        if (open)
            SDL_Quit();
    }
};

class SdlWindow final : public FrontEnd {
  public:
    explicit SdlWindow(const FrontEndRequest& request)
        : inspection_(request.inspector),
          events_(presentation_, switches_, notices_, inspection_, request.person_touches) {
        switches_.status = request.status_overlay;
    }

    bool open(const FrontEndRequest& request, std::string& error) {
        bool sdl_tried = false;
        video_.open = init_video(sdl_tried);
        if (!video_.open && sdl_tried) {
            // The probe opened this display a moment ago: a server busy with many clients may
            // refuse one connection, so try once more before giving up.
            SDL_Delay(RETRY_DELAY_MS);
            video_.open = init_video(sdl_tried);
        }
        if (!video_.open) {
            error = why_no_display(sdl_tried);
            return false;
        }
        return presentation_.open(request.scale, error);
    }

    void poll_input(RunControls& controls) override { events_.poll(controls); }
    void take_picture(const uint32_t* rgb) override { presentation_.take_picture(rgb); }
    void present(const RunStatus& status) override {
        notices_.update(std::chrono::steady_clock::now());
        inspection_.run_status(status);
        if (const uint32_t* stepped = inspection_.stepped_picture())
            presentation_.take_picture(stepped);
        presentation_.present(status, switches_, events_.mouse(), events_.touching(), notices_,
                              &inspection_.image());
    }
    void notice(const char* line, NoticeKind kind) override {
        notices_.show(line, kind, std::chrono::steady_clock::now());
    }
    void inspect(const uint8_t* capture, size_t size) override { inspection_.open(capture, size); }

  private:
    // Destroyed in the reverse order: the window's objects, then SDL, then the leak check again.
    IgnoreSdlAllocations ignore_;
    SdlVideo video_;
    Presentation presentation_;
    OverlaySwitches switches_;
    NoticeBoard notices_;
    WindowInspection inspection_;
    WindowEvents events_;
};

}  // namespace
}  // namespace novixemu

extern "C" {

__attribute__((visibility("default"))) bool novixemu_window_probe(char* why, size_t why_capacity) {
    [[maybe_unused]] novixemu::IgnoreSdlAllocations ignore;
    bool sdl_tried = false;
    const bool ok = novixemu::init_video(sdl_tried);
    if (ok)
        SDL_Quit();
    else if (why_capacity > 0)
        std::snprintf(why, why_capacity, "%s", novixemu::why_no_display(sdl_tried).c_str());
    return ok;
}

__attribute__((visibility("default"))) novixemu::FrontEnd* novixemu_window_open(
    const novixemu::FrontEndRequest* request, char* error, size_t error_capacity) {
    auto window = std::make_unique<novixemu::SdlWindow>(*request);
    std::string why;
    if (window->open(*request, why))
        return window.release();
    if (error_capacity > 0)
        std::snprintf(error, error_capacity, "%s", why.c_str());
    return nullptr;
}

}  // extern "C"
