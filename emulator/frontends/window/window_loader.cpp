/*
 * Finds the window module at run time, asks it whether a window can work here, and opens windows
 * through it. Both public functions rely on window_module(), which searches once and keeps the
 * outcome, failure included. The module stays loaded, because the kept open function points into
 * it.
 */
#include "frontends/window/window_loader.h"

#include "platform/display.h"
#include "platform/module_loader.h"
#include "platform/paths.h"

namespace novixemu {
namespace {

struct WindowModule {
    WindowOpenFunction open = nullptr;
    bool available = false;
    std::string why;  // when not available
};

// Beside this library first; then wherever the dynamic loader looks (LD_LIBRARY_PATH, the
// program's run path).
void* load_window_module(std::string& error) {
    const std::string file = module_file_name(WINDOW_MODULE_NAME);
    if (void* module = open_module(platform::path_in_folder(folder_of_this_library(), file), error))
        return module;
    // The second search's message is dropped, so the caller reports why the copy beside this
    // library did not load.
    std::string elsewhere;
    if (void* module = open_module(file, elsewhere))
        return module;
    return nullptr;
}

WindowModule find_window_module() {
    WindowModule m;
    // Tested first, so that without a display the module is not loaded at all.
    if (!platform::display_configured()) {
        m.why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return m;
    }
    std::string error;
    void* module = load_window_module(error);
    if (!module) {
        m.why = "the window module cannot be loaded: " + error;
        return m;
    }
    auto probe = reinterpret_cast<WindowProbeFunction>(
        find_module_symbol(module, WINDOW_PROBE_SYMBOL, error));
    m.open =
        reinterpret_cast<WindowOpenFunction>(find_module_symbol(module, WINDOW_OPEN_SYMBOL, error));
    if (!probe || !m.open) {
        m.why = "the window module is not this library's: " + error;
        return m;
    }
    char why[256] = "";
    m.available = probe(why, sizeof why);
    m.why = why;
    return m;
}

const WindowModule& window_module() {
    // Initialised once, even if several threads arrive together; a display variable set after the
    // first call changes nothing.
    static const WindowModule module = find_window_module();
    return module;
}

}  // namespace

bool window_available(std::string* why) {
    const WindowModule& m = window_module();
    if (why)
        *why = m.why;
    return m.available;
}

std::unique_ptr<FrontEnd> open_window(const FrontEndRequest& request, std::string& error) {
    if (!window_available(&error))
        return nullptr;
    char why[256] = "";
    // open is not null here, as available is set only after both symbols were found. The
    // unique_ptr takes ownership of the returned pointer.
    std::unique_ptr<FrontEnd> window(window_module().open(&request, why, sizeof why));
    if (!window)
        error = why;
    return window;
}

}  // namespace novixemu
