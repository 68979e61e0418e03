// Windows: a slot of the system's own thread-local storage (windows/thread_slot.cpp), out of
// line so that no file of the library but that one includes <windows.h>.
#pragma once

namespace novixemu::platform {

void* this_thread_slot();
void set_this_thread_slot(void* value);

}  // namespace novixemu::platform
