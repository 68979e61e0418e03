// Sleeping until a 32-bit atomic changes, and waking such a sleeper: the system's own primitive
// on each (futex on Linux, WaitOnAddress on Windows).
//
// std::atomic's wait and notify would do, but on Windows GCC 12's C++ library emulates them
// with a table of condition variables that can lose a wake-up, which would leave a thread parked
// while there is work for it.
//
// Contract
// - wait_while_equal(value, seen) returns once `value` no longer holds `seen`; it may also
//   return spuriously, so callers check again.
// - wake_one_waiter(value) wakes a thread sleeping in wait_while_equal on the same atomic. The
//   caller changes the value first.
#pragma once

#include <atomic>
#include <cstdint>

namespace novixemu::platform {

void wait_while_equal(const std::atomic<uint32_t>& value, uint32_t seen);
void wake_one_waiter(std::atomic<uint32_t>& value);

}  // namespace novixemu::platform
