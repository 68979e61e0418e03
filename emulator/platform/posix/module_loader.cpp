#include "platform/module_loader.h"

#include <dlfcn.h>

namespace novixemu::platform {

std::string library_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&library_folder), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string module_file_name(const std::string& base_name) {
    return "lib" + base_name + ".so";
}

LoadedModule LoadedModule::open(const std::string& file_name, std::string& error) {
    // RTLD_LOCAL: the module's own dependencies stay out of the library's symbol namespace.
    std::string beside = library_folder() + file_name;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
        return LoadedModule(handle);
    if (void* handle = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL))
        return LoadedModule(handle);
    const char* reason = dlerror();
    error = reason ? reason : file_name + ": cannot be loaded";
    return LoadedModule();
}

void* LoadedModule::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace novixemu::platform
