// libnovixemu-window.so: the window front end, loaded by the library only when a run asks for a
// window (window_loader.cpp). It exports two functions and calls nothing of the
// library's by name: the run loop reaches it, and it reaches the run loop, through the
// interface of session/front_end.h.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frontends/window/events.h"
#include "frontends/window/overlays.h"
#include "frontends/window/presentation.h"
#include "session/front_end.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace novixemu {
namespace {

// SDL's video subsystem allocates inside libdbus and the X libraries (at set-up and while it reads
// events) and never frees all of it, even at SDL_Quit. In a sanitizer build the window's thread
// ignores its allocations while SDL is in use, so that a run with a window leaves a clean leak
// report; the rest of the library is checked by the headless runs.
struct IgnoreSdlAllocations {
#if defined(__SANITIZE_ADDRESS__)
    IgnoreSdlAllocations() {
        __lsan_disable();
    }
    ~IgnoreSdlAllocations() {
        __lsan_enable();
    }
#endif
};

constexpr Uint32 RETRY_DELAY_MS = 200;

bool init_video() {
    // The library owns SIGINT and SIGTERM for the whole run; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
        : events_(presentation_, switches_, notices_, request.person_touches) {
        switches_.status = request.status_overlay;
    }

    bool open(const FrontEndRequest& request, std::string& error) {
        video_.open = init_video();
        if (!video_.open) {
            // The probe opened this display a moment ago: a server busy with many clients may
            // refuse one connection, so try once more before giving up.
            SDL_Delay(RETRY_DELAY_MS);
            video_.open = init_video();
        }
        if (!video_.open) {
            const std::string why = SDL_GetError();
            error = "SDL cannot open a display: " +
                    (why.empty() ? std::string("no video driver could connect") : why);
            return false;
        }
        return presentation_.open(request.scale, error);
    }

    void poll_input(RunControls& controls) override { events_.poll(controls); }
    void take_picture(const uint32_t* rgb) override { presentation_.take_picture(rgb); }
    void present(const RunStatus& status) override {
        notices_.update(std::chrono::steady_clock::now());
        presentation_.present(status, switches_, events_.mouse(), events_.touching(), notices_);
    }
    void notice(const char* line, NoticeKind kind) override {
        notices_.show(line, kind, std::chrono::steady_clock::now());
    }

  private:
    // Destroyed in the reverse order: the window's objects, then SDL, then the leak check again.
    IgnoreSdlAllocations ignore_;
    SdlVideo video_;
    Presentation presentation_;
    OverlaySwitches switches_;
    NoticeBoard notices_;
    WindowEvents events_;
};

}  // namespace
}  // namespace novixemu

extern "C" {

__attribute__((visibility("default"))) bool novixemu_window_probe() {
    [[maybe_unused]] novixemu::IgnoreSdlAllocations ignore;
    const bool ok = novixemu::init_video();
    if (ok)
        SDL_Quit();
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
