// The one way a run's outputs reach their files: the bytes are written whole under a temporary
// name beside the target and renamed over it only once complete, so a file with its final name
// is never empty or truncated; a write that fails removes its temporary file and says why.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace novixemu {

// False with `error` set to the reason (without the path) when the file cannot be written.
bool write_output_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace novixemu
