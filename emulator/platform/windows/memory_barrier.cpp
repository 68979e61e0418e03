#include "platform/memory_barrier.h"

#include <windows.h>

namespace novixemu::platform {

// Windows' own process-wide barrier: every CPU running a thread of the process flushes its
// write buffer before the call returns.
void barrier_on_every_thread() {
    FlushProcessWriteBuffers();
}

// Nothing to ready: FlushProcessWriteBuffers needs no registration.
void prepare_barrier_on_every_thread() {}

}  // namespace novixemu::platform
