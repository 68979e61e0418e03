// A frame capture read from a file (core/capture_file.h is the format): what the inspector opens.
#pragma once

#include <string>

#include "core/capture_file.h"

namespace novixemu::inspect {

// The file read and decoded; false with one line in `error`, which starts with the path. It never
// reads more than a capture can hold.
bool read_capture_file(const std::string& path, CaptureFile& capture, std::string& error);

}  // namespace novixemu::inspect
