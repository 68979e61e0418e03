// The window front end as the library sees it: its module (libnovixemu-window.so beside
// libnovixemu.so, novixemu-window.dll on Windows) is found and loaded only when a run may get a
// window, and with it SDL2 and the display libraries.
//
// Contract
// - window_available() says whether a display is configured, the module loads and its probe
//   opens the display; it looks once a process and remembers. When not, `why` (may be null) gets
//   one line naming what is missing.
// - open_window() opens the window through the module, or gives nullptr with one line in `error`.
#pragma once

#include <memory>
#include <string>

#include "session/front_end.h"

namespace novixemu {

bool window_available(std::string* why);
std::unique_ptr<FrontEnd> open_window(const FrontEndRequest& request, std::string& error);

}  // namespace novixemu
