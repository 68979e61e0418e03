// The front ends of the page's build: headless (?frontend=headless) and the page itself, which is
// this build's window: `auto` and `window` both open it, and it always opens, so there is nothing
// to fall back from.
#include "frontends/headless/headless_front_end.h"
#include "frontends/page/page_front_end.h"
#include "session/front_end_table.h"

namespace novixemu {
namespace {

constexpr FrontEndRow ROWS[] = {
    {FrontEndKind::Headless, "headless", false, always_available, open_headless},
    {FrontEndKind::Window, "page", true, always_available, open_page},
};

}  // namespace

std::span<const FrontEndRow> front_end_table() {
    return ROWS;
}

}  // namespace novixemu
