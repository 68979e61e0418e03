#include "platform/process.h"

#include <windows.h>

namespace novixemu::platform {

uint64_t process_id() {
    return GetCurrentProcessId();
}

}  // namespace novixemu::platform
