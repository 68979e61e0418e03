// A line of the library for the person at the computer: a refusal, or why the run is not what
// was asked for (auto without a window).
//
// Contract
// - say() writes "novixemu: " and the line to standard error, and flushes it; where no console
//   shows standard error (a program double-clicked on Windows), the line goes into a message box
//   as well, and say() returns once that is closed (platform/unread_console.h).
#pragma once

#include <string>

namespace novixemu {

void say(const std::string& line);

}  // namespace novixemu
