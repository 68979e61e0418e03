// A line for the person at the computer when nobody reads the program's standard error.
//
// Contract
// - The caller has written `line` to standard error already. On Windows, when no console shows
//   it (the program has no console, or has one of its own that closes with it, as a double-click
//   in Explorer opens), and standard error goes to no file or pipe, the line is shown in a
//   message box as well, titled with the program's file name; the call returns when it is
//   closed. Elsewhere nothing happens: a terminal, a log or a pipe holds standard error.
// - The line is UTF-8 (bytes that are not are shown as the system's code page has them).
#pragma once

#include <string>

namespace novixemu::platform {

void show_where_no_console_shows(const std::string& line);

}  // namespace novixemu::platform
