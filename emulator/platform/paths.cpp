#include "platform/paths.h"

#include <filesystem>

namespace novixemu::platform {

// std::filesystem knows the system's separators and drive letters.
std::string path_in_folder(const std::string& folder, const std::string& file) {
    return (std::filesystem::path(folder) / file).string();
}

}  // namespace novixemu::platform
