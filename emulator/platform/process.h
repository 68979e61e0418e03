// Facts about the running process.
#pragma once

#include <cstdint>

namespace novixemu::platform {

// The operating system's number for this process, as its tools show it.
uint64_t process_id();

// The process's environment as NAME=value strings, ended by a null pointer.
char** process_environment();

}  // namespace novixemu::platform
