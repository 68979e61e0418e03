#include "platform/display.h"

#include <cstdlib>

namespace novixemu::platform {

namespace {

// An empty variable names nothing, as a shell's `DISPLAY=` means.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

bool display_configured() {
    return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER");
}

}  // namespace novixemu::platform
