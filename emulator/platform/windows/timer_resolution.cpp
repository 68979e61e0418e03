#include "platform/timer_resolution.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <timeapi.h>

namespace novixemu::platform {

// A 1 ms scheduler tick for sleeps, waits and the frame pacer; the system keeps the finest
// period any process asked for and restores the default when the last one gives it back.
FineTimerResolution::FineTimerResolution() {
    timeBeginPeriod(1);
}

FineTimerResolution::~FineTimerResolution() {
    timeEndPeriod(1);
}

}  // namespace novixemu::platform
