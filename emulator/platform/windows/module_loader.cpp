// Windows: LoadLibraryEx and GetProcAddress.
#include "platform/module_loader.h"

#include <windows.h>

namespace novixemu {
namespace {

// The system's text for the last error, on one line; its first insert, a file's name in the
// texts of loader errors ("Bad EXE format for %1."), is filled in with `file`.
std::string last_error_text(const std::string& file) {
    const DWORD code = GetLastError();
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    // Without its line end and full stop: the text goes on within a line of ours.
    while (n > 0 &&
           (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        text[--n] = 0;
    std::string line = n ? std::string(text, n) : "error " + std::to_string(code);
    for (size_t at = line.find("%1"); at != std::string::npos;
         at = line.find("%1", at + file.size()))
        line.replace(at, 2, file);
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    if (code == ERROR_BAD_EXE_FORMAT)
        line +=
            " (a module built for another architecture: a 64-bit program loads only 64-bit "
            "modules, a 32-bit one only 32-bit)";
    return line;
}

}  // namespace

void* open_module(const std::string& path, std::string& error) {
    // A path with a folder: the module's own DLLs are looked for in its folder too.
    const bool has_folder = path.find_first_of("\\/") != std::string::npos;
    HMODULE module =
        has_folder
            ? LoadLibraryExA(path.c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
            : LoadLibraryA(path.c_str());
    if (!module)
        error = path + ": " + last_error_text(path);
    return module;
}

void* find_module_symbol(void* module, const char* name, std::string& error) {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(module), name);
    if (!symbol)
        error = std::string(name) + ": not in the module";
    return reinterpret_cast<void*>(symbol);
}

std::string folder_of_this_library() {
    HMODULE self = nullptr;
    // The address of a function in this code identifies the module it is linked into, library or
    // program. The reference count stays unchanged, so there is no handle to free.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&folder_of_this_library), &self)) {
        return ".";
    }
    char path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    // A failed call gives n = 0, hence an empty path and "." as the folder.
    std::string file(path, n);
    // Either separator counts: C:\emu/bin\a.dll gives C:\emu/bin.
    size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? "." : file.substr(0, separator);
}

std::string module_file_name(const std::string& base_name) {
    return base_name + ".dll";
}

}  // namespace novixemu
