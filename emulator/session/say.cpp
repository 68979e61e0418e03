/*
 * Builds the prefixed text once for both outputs, and flushes before a message box can block.
 */
#include "session/say.h"

#include <cstdio>

#include "platform/unread_console.h"

namespace novixemu {

void say(const std::string& line) {
    const std::string said = "novixemu: " + line;
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
    platform::show_where_no_console_shows(said);
}

}  // namespace novixemu
