// The headless front end: no screen and no person, the null presentation. It takes no input and
// shows nothing; everything a headless run does (touch scripts, the autopilot, captures, the
// recording, the summary) is the run loop's, alike for every front end.
#pragma once

#include <memory>
#include <string>

#include "session/front_end.h"

namespace novixemu {

// Always opens.
std::unique_ptr<FrontEnd> open_headless(const FrontEndRequest& request, std::string& error);

}  // namespace novixemu
