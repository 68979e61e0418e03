#include <atomic>

#include "platform/thread_barrier.h"

namespace novixemu {

// Every atomic load and store of WebAssembly is sequentially consistent, the relaxed ones the bus
// uses included, so the application thread's mark and the generation already agree; the fence
// only keeps the compiler from moving accesses across the call.
void barrier_on_every_thread() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace novixemu
