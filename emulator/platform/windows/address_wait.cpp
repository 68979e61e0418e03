#include "platform/address_wait.h"

#include <windows.h>

namespace novixemu::platform {

// std::atomic<uint32_t> is a plain 32-bit value: WaitOnAddress compares its bytes with `seen`
// and sleeps until a wake or a change.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void wait_while_equal(const std::atomic<uint32_t>& value, uint32_t seen) {
    WaitOnAddress(const_cast<std::atomic<uint32_t>*>(&value), &seen, sizeof seen, INFINITE);
}

void wake_one_waiter(std::atomic<uint32_t>& value) {
    WakeByAddressSingle(&value);
}

}  // namespace novixemu::platform
