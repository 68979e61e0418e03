#include "platform/module_loader.h"

#include <windows.h>

namespace novixemu::platform {
namespace {

std::string last_error_text() {
    DWORD code = GetLastError();
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' '))
        text[--n] = 0;
    return n ? std::string(text) : "error " + std::to_string(code);
}

}  // namespace

std::string library_folder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&library_folder), &self)) {
        return {};
    }
    char path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    std::string folder(path, n);
    size_t separator = folder.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
}

std::string module_file_name(const std::string& base_name) {
    return base_name + ".dll";
}

LoadedModule LoadedModule::open(const std::string& file_name, std::string& error) {
    // The full path first, so that a module beside the library wins over one on PATH; the
    // module's own DLLs are then looked for in its folder as well.
    std::string beside = library_folder() + file_name;
    if (HMODULE m =
            LoadLibraryExA(beside.c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        return LoadedModule(m);
    }
    if (HMODULE m = LoadLibraryA(file_name.c_str()))
        return LoadedModule(m);
    error = file_name + ": " + last_error_text();
    return LoadedModule();
}

void* LoadedModule::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace novixemu::platform
