#include "platform/memory_barrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace novixemu::platform {

namespace {

// membarrier(2) with the private expedited command, registered once (the registration waits for
// the kernel to reach a quiet state on every CPU: about 25 ms on a busy machine); where the
// kernel lacks it, the global command serves, slower.
int barrier_command() {
    static const int command = [] {
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0)
            return int(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
        return int(MEMBARRIER_CMD_GLOBAL);
    }();
    return command;
}

}  // namespace

void prepare_barrier_on_every_thread() {
    barrier_command();
}

void barrier_on_every_thread() {
    if (syscall(SYS_membarrier, barrier_command(), 0, 0) != 0) {
        // No membarrier at all: a thread on another CPU drains its store buffer within
        // microseconds; 20 ms leaves a wide margin.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace novixemu::platform
