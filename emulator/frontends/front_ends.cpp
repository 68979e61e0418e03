// The front ends of the native builds (Linux, Windows): headless and the SDL window module. The
// page's build lists its own (page/page_front_ends.cpp).
#include "frontends/headless/headless_front_end.h"
#include "frontends/window/window_loader.h"
#include "frontends/window_inspector.h"
#include "session/front_end_table.h"

namespace novixemu {
namespace {

// The window module reaches the inspector through the request (it links none of the library).
std::unique_ptr<FrontEnd> open_inspecting_window(const FrontEndRequest& request,
                                                 std::string& error) {
    FrontEndRequest with_inspector = request;
    with_inspector.inspector = &window_inspector();
    return open_window(with_inspector, error);
}

constexpr FrontEndRow ROWS[] = {
    {FrontEndKind::Headless, "headless", false, always_available, open_headless},
    {FrontEndKind::Window, "window", true, window_available, open_inspecting_window},
};

}  // namespace

std::span<const FrontEndRow> front_end_table() {
    return ROWS;
}

}  // namespace novixemu
