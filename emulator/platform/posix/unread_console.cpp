// Linux and the page: standard error is a terminal, a log or a pipe, read where it goes.
#include "platform/unread_console.h"

namespace novixemu::platform {

void show_where_no_console_shows(const std::string&) {}

}  // namespace novixemu::platform
