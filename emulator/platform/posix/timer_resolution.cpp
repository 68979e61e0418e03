#include "platform/timer_resolution.h"

namespace novixemu::platform {

// Linux's timers are fine-grained already (high-resolution timers): nothing to ask for.
FineTimerResolution::FineTimerResolution() = default;
FineTimerResolution::~FineTimerResolution() = default;

}  // namespace novixemu::platform
