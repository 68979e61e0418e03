// Loading a module (a shared library, or a DLL on Windows) at run time, by the name of a file
// that sits beside the emulator library itself.
//
// Contract
// - LoadedModule::open(name, error) looks for `name` in the folder of the library this code is
//   linked into (the folder of novixemu.dll or libnovixemu.so; of the executable when linked
//   statically), then where the system looks for libraries. On failure it returns an empty
//   object and says why in `error`.
// - symbol(name) is the address of an exported function or variable, or nullptr.
// - A module stays loaded for the rest of the process (what it created may outlive the
//   object, and unloading buys nothing in a program of one run).
#pragma once

#include <string>

namespace novixemu::platform {

class LoadedModule {
  public:
    LoadedModule() = default;
    static LoadedModule open(const std::string& file_name, std::string& error);

    explicit operator bool() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;

  private:
    explicit LoadedModule(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

// The folder of the library this code is linked into, with a trailing separator.
std::string library_folder();

// A module's file name on this system: "novixemu-window" -> "novixemu-window.dll" on Windows,
// "libnovixemu-window.so" on Linux.
std::string module_file_name(const std::string& base_name);

}  // namespace novixemu::platform
