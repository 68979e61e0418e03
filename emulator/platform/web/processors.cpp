/*
 * Answers 1 without asking the browser what the machine has.
 */
#include "platform/processors.h"

namespace novixemu::platform {

int usable_processors() {
    return 1;
}

}  // namespace novixemu::platform
