/*
 * Answers true without a check: no environment variable is consulted here.
 */
#include "platform/display.h"

namespace novixemu::platform {

bool display_configured() {
    return true;
}

}  // namespace novixemu::platform
