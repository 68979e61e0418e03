// One pointer of each thread's own, for the bus: it marks the application thread of a run, and
// every byte through NOVIXEMU_transfer reads it, so a read must cost next to nothing.
//
// Contract
// - this_thread_slot() returns what set_this_thread_slot() last stored on the calling thread,
//   or nullptr on a thread that never stored anything.
// - Usable from the moment the library is loaded, on any thread, for the life of the process.
//
// How cheap a read can be differs by system, and so does where the code lives: the header of
// the system's folder (picked by the build, as the other services' sources are) is included here.
#pragma once

#include "thread_slot_access.h"
