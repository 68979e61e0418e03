#include "platform/thread_name.h"

namespace novixemu {

// The page's threads are web workers, which the browser's tools name for themselves.
void name_this_thread(const char*) {}

}  // namespace novixemu
