// PNG files of displayed frames: 480 x 272, 8-bit RGB, no alpha, the colour buffer exactly.
#pragma once

#include <string>

#include "render/renderer.h"

namespace novixemu {

// False with `error` set (what failed, and why) when the file cannot be written.
bool write_frame_png(const std::string& path, const Frame& frame, std::string& error);

}  // namespace novixemu
