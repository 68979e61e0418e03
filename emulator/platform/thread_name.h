// Names for the emulator's threads, as tools that list a process's threads show them (top -H,
// /proc/PID/task/TID/comm, a debugger): "app", "coprocessor", "display", "png".
//
// Contract: name_this_thread() names the calling thread; at most 15 characters count. Where the
// system has no thread names it does nothing.
#pragma once

namespace novixemu {

void name_this_thread(const char* name);

}  // namespace novixemu
