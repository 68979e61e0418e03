// A full memory barrier on every thread of the process, for the end of a run (see
// library/novixemu.cpp): after it, a relaxed store another thread made before the barrier is
// visible to the caller, and that thread sees every store the caller made before it.
//
// Contract
// - Costs a system call or more on Linux; call it once per run, never on the bus's path.
// - Linux: membarrier(2) (thread_barrier_linux.cpp). The page: WebAssembly's atomic accesses are
//   all sequentially consistent, so the ordering already holds (thread_barrier_web.cpp).
#pragma once

namespace novixemu {

void barrier_on_every_thread();

}  // namespace novixemu
