// The page is this build's only screen: where the other builds load the window module, the page
// opens its own front end over the same run loop. A headless run (?frontend=headless) needs no
// screen at all and runs the run loop without one.
#include "frontends/page/page_front_end.h"
#include "session/frontend.h"
#include "session/run_loop.h"

namespace novixemu {

bool window_available(std::string*) {
    return true;
}

// The page always opens: there is nothing to fall back from.
int run_window(Chip& chip, const RunSettings& run, bool, RunEnding& ending) {
    WindowRequest request;
    request.scale = run.scale;
    request.status_overlay = (run.flags & NOVIXEMU_FLAG_STATUS_OVERLAY) != 0;
    request.mouse_touches = run.touch_source == NOVIXEMU_TOUCH_MOUSE;
    PageFrontEnd page(chip, request);
    return run_loop(chip, run, &page, ending);
}

}  // namespace novixemu
