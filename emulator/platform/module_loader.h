// Loading a module (a shared library) while the program runs, and finding a symbol in it.
//
// Contract
// - open_module() loads the file at `path` with everything it needs, or returns nullptr and
//   sets `error` to one line: the path and why it could not be loaded, in the system's words
//   with the file named where they name one (a missing file, a library the module needs that
//   is not installed, a module built for another architecture, which the line says).
// - find_module_symbol() returns the address of an exported symbol, or nullptr with `error` set.
// - A module stays loaded until the process ends: the window module owns threads of its display
//   libraries that must not lose their code under them.
// - folder_of_this_library() is the folder of the file (library or program) this code is linked
//   into, so that a library can find the modules installed beside it.
// - module_file_name() is a module's file on this system: "novixemu-window" is
//   libnovixemu-window.so on Linux and novixemu-window.dll on Windows.
#pragma once

#include <string>

namespace novixemu {

void* open_module(const std::string& path, std::string& error);
void* find_module_symbol(void* module, const char* name, std::string& error);
std::string folder_of_this_library();
std::string module_file_name(const std::string& base_name);

}  // namespace novixemu
