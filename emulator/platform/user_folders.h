// Folders that belong to the person running the program.
//
// Contract
// - pictures_folder() is where their pictures go: on Linux $XDG_PICTURES_DIR, else the
//   XDG_PICTURES_DIR entry of user-dirs.dirs in $XDG_CONFIG_HOME (~/.config by default), else
//   ~/Pictures; on Windows the Pictures known folder. It may not exist yet; empty when the system
//   names none (no home folder).
#pragma once

#include <string>

namespace novixemu::platform {

std::string pictures_folder();

}  // namespace novixemu::platform
