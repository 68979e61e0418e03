#include "platform/memory_barrier.h"

#include <atomic>

namespace novixemu::platform {

// The page: every atomic load and store of WebAssembly is sequentially consistent, the relaxed
// ones the bus uses included, so the other thread's mark and the caller's view already agree;
// the fence only keeps the compiler from moving accesses across the call.
void barrier_on_every_thread() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Nothing to ready: the fence needs no registration.
void prepare_barrier_on_every_thread() {}

}  // namespace novixemu::platform
