#include "platform/address_wait.h"

namespace novixemu::platform {

// libstdc++ waits on a futex here.
void wait_while_equal(const std::atomic<uint32_t>& value, uint32_t seen) {
    value.wait(seen, std::memory_order_seq_cst);
}

void wake_one_waiter(std::atomic<uint32_t>& value) {
    value.notify_one();
}

}  // namespace novixemu::platform
