// Facts about the running process.
#pragma once

#include <cstdint>

namespace novixemu::platform {

// The operating system's number for this process, as its tools show it.
uint64_t process_id();

}  // namespace novixemu::platform
