// The settings of a quiet run as the emulator's tests want it: unpaced bus, headless, no touch,
// nothing captured, traced or printed, no frame limit. Tests set the callbacks and change what
// they need. Only the public header is used, so separate programs share it too.
#pragma once

#include <novixemu.h>

namespace emulator_test {

inline EmulatorParams headless_params() {
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    p.flags &= ~(NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY);
    p.frontend = NOVIXEMU_FRONTEND_HEADLESS;
    p.touch_source = NOVIXEMU_TOUCH_NONE;
    p.capture_selection = NOVIXEMU_CAPTURE_NONE;
    p.capture_dir = nullptr;
    p.trace_path = nullptr;
    p.print_stats = 0;
    p.frame_limit = 0;
    return p;
}

}  // namespace emulator_test
