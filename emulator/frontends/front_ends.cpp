// The front ends of the native builds (Linux, Windows): headless and the SDL window module. The
// page's build lists its own (page/page_front_ends.cpp).
#include "frontends/headless/headless_front_end.h"
#include "frontends/window/window_loader.h"
#include "session/front_end_table.h"

namespace novixemu {
namespace {

constexpr FrontEndRow ROWS[] = {
    {FrontEndKind::Headless, "headless", false, always_available, open_headless},
    {FrontEndKind::Window, "window", true, window_available, open_window},
};

}  // namespace

std::span<const FrontEndRow> front_end_table() {
    return ROWS;
}

}  // namespace novixemu
