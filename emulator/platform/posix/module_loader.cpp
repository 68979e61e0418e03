// Linux: the dynamic loader (dlopen). Windows has its own file in platform/windows/.
#include "platform/module_loader.h"

#include <dlfcn.h>

namespace novixemu {

void* open_module(const std::string& path, std::string& error) {
    // RTLD_NOW: a module whose own libraries are missing fails here, with their name, rather
    // than at the first call into it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : path + ": cannot be loaded";
    }
    return module;
}

void* find_module_symbol(void* module, const char* name, std::string& error) {
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) {
        const char* why = dlerror();
        error = why ? why : std::string(name) + ": not in the module";
    }
    return symbol;
}

std::string folder_of_this_library() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&folder_of_this_library), &info) || !info.dli_fname) {
        return ".";
    }
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

std::string module_file_name(const std::string& base_name) {
    return "lib" + base_name + ".so";
}

}  // namespace novixemu
