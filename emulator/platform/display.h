// Whether this session has a display a window could open on.
#pragma once

namespace novixemu::platform {

// Linux: an X or Wayland display is named in the environment (or SDL is told which video
// driver to use). Windows: always; an interactive session has its desktop.
bool display_configured();

}  // namespace novixemu::platform
