/*
 * Widens getpid() and hands out the live environ array, not a copy.
 */
#include "platform/process.h"

#include <unistd.h>

namespace novixemu::platform {

uint64_t process_id() {
    return uint64_t(getpid());
}

char** process_environment() {
    return environ;
}

}  // namespace novixemu::platform
