// Names the calling thread for debuggers, `top -H` and crash reports.
#pragma once

namespace novixemu::platform {

// At most 15 characters are kept on Linux.
void name_this_thread(const char* name);

}  // namespace novixemu::platform
