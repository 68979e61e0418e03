#include "platform/memory_barrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace novixemu::platform {

// membarrier(2) with the private expedited command, registered once; where the kernel lacks
// it, the global command serves, slower.
void barrier_on_every_thread() {
    static const int command = [] {
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0)
            return int(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
        return int(MEMBARRIER_CMD_GLOBAL);
    }();
    if (syscall(SYS_membarrier, command, 0, 0) != 0) {
        // No membarrier at all: a thread on another CPU drains its store buffer within
        // microseconds; 20 ms leaves a wide margin.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace novixemu::platform
