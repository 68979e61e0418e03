// What the C library's FILE lacks on both systems alike.
#pragma once

#include <cstdint>
#include <cstdio>

namespace novixemu::platform {

// Cuts the open file `f` to `bytes` (flushed first); false with errno set when it fails.
bool truncate_open_file(std::FILE* f, uint64_t bytes);

}  // namespace novixemu::platform
