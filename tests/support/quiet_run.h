// The record of a quiet headless run, as the emulator's tests and benchmarks want it: unpaced bus,
// headless, no touch, nothing captured or printed. Only the public header is used, so separate
// programs (the exit probe, the benchmarks) share it too.
#pragma once

#include <novixemu.h>

namespace emulator_test {

// What every quiet run turns off in a record NOVIXEMU_defaults filled; what the environment set
// beyond that (a trace, a boot time, a frame limit) is kept.
inline void make_quiet_and_headless(EmulatorParams& p) {
    p.flags &= ~(NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY);
    p.frontend = NOVIXEMU_FRONTEND_HEADLESS;
    p.touch_source = NOVIXEMU_TOUCH_NONE;
    p.capture_dir = nullptr;
    p.print_stats = 0;
}

// The defaults made quiet, and nothing traced or captured and no frame limit either, whatever
// the environment says. Tests set the callbacks and change what they need.
inline EmulatorParams headless_params() {
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    make_quiet_and_headless(p);
    p.capture_selection = NOVIXEMU_CAPTURE_NONE;
    p.trace_path = nullptr;
    p.frame_limit = 0;
    return p;
}

}  // namespace emulator_test
