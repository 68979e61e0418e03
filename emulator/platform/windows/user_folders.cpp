#include "platform/user_folders.h"

#include <windows.h>
// After windows.h: the known folders' identifiers are defined here, not only declared.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

namespace novixemu::platform {

std::string pictures_folder() {
    PWSTR wide = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &wide) == S_OK)
        folder = std::filesystem::path(wide).string();
    CoTaskMemFree(wide);
    return folder;
}

}  // namespace novixemu::platform
