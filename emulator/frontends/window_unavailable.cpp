// The window front end of a build without one: `auto` falls back to headless.
#include "frontends/frontend.h"

namespace novixemu {

bool window_available() {
    return false;
}

int run_window(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted) {
    return run_headless(chip, run, interrupted);
}

}  // namespace novixemu
