// A full memory barrier on every thread of the process, paid by the caller alone.
//
// Contract
// - When barrier_on_every_thread() returns, every other thread of the process has passed a full
//   memory barrier since the call began: a plain store that such a thread made before is visible
//   to the caller, and the caller's stores before the call are visible to it afterwards.
// - Costly (a system call that interrupts the other CPUs): for the rare side of a pair whose
//   frequent side uses only relaxed stores.
#pragma once

namespace novixemu::platform {

void barrier_on_every_thread();
// Readies what barrier_on_every_thread() needs, which can itself take tens of milliseconds the
// first time (Linux registers the process with the kernel): call it where a wait costs nothing,
// so the barrier at the end of a run is quick. Calling it more than once is harmless.
void prepare_barrier_on_every_thread();

}  // namespace novixemu::platform
