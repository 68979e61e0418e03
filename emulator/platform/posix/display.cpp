/*
 * A display counts as configured once one of three environment variables exists, even with an
 * empty value.
 */
#include "platform/display.h"

#include <cstdlib>

namespace novixemu::platform {

bool display_configured() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

}  // namespace novixemu::platform
