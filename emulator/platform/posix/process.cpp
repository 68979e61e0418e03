#include "platform/process.h"

#include <unistd.h>

namespace novixemu::platform {

uint64_t process_id() {
    return uint64_t(getpid());
}

}  // namespace novixemu::platform
