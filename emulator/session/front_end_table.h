// The front ends a build has, one row each: its kind (what NOVIXEMU_FRONTEND asks for), its name
// (what the summary calls it), whether a person sits in front of it, whether it is available, and
// how it opens. The settings (which defaults `auto` gets), the session (which front end runs, its
// run policy) and the summary read this table; nothing else asks which front end runs.
//
// Contract
// - The rows are the front ends'. Every build has the headless row (kind Headless, always
//   available) and one row of kind Window: the SDL window module (frontends/window/) natively,
//   the page (frontends/page/) in the page's build. The build links the one file that lists its
//   rows (frontends/front_ends.cpp, frontends/page/page_front_ends.cpp).
// - available() is asked as often as anyone likes: a row that must look (a display, a module)
//   looks once. When it says false, `why` (may be null) gets one line naming what is missing.
// - open() gives the front end, or nullptr with one line in `error`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "session/front_end.h"

namespace novixemu {

enum class FrontEndKind : uint8_t {
    Window,
    Headless,
};

struct FrontEndRow {
    FrontEndKind kind;
    const char* name;
    // A person looks at it and gives it input: see run_policy.h for what follows from that.
    bool person;
    bool (*available)(std::string* why);
    std::unique_ptr<FrontEnd> (*open)(const FrontEndRequest& request, std::string& error);
};

std::span<const FrontEndRow> front_end_table();
// The availability of a row that is always there (headless, the page).
inline bool always_available(std::string*) {
    return true;
}
// The row of a kind; every build has both kinds.
const FrontEndRow& front_end_of(FrontEndKind kind);

}  // namespace novixemu
