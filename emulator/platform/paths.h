// Paths from settings, as a user of either system writes them: forward slashes, backslashes and
// drive letters on Windows ("C:\frames", "D:/runs/trace.txt"), forward slashes on Linux.
#pragma once

#include <string>

namespace novixemu::platform {

// `file` inside `folder`, with the system's separator between them; a separator that `folder`
// already ends with is not doubled.
std::string path_in_folder(const std::string& folder, const std::string& file);

}  // namespace novixemu::platform
