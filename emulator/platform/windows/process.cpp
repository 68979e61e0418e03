/*
 * Widens the 32-bit process number and hands out the C run-time's own environment array.
 */
#include "platform/process.h"

#include <windows.h>

#include <cstdlib>

namespace novixemu::platform {

uint64_t process_id() {
    return GetCurrentProcessId();
}

char** process_environment() {
    return _environ;
}

}  // namespace novixemu::platform
