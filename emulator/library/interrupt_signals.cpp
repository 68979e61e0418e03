#include "library/interrupt_signals.h"

namespace novixemu {
namespace {

// What the handler touches: lock-free atomics only, which a signal handler may use.
std::atomic<std::atomic<bool>*> interrupted_flag{nullptr};
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void on_interruption(platform::Interruption what) {
    int none = 0;
    first_signal.compare_exchange_strong(none, int(what), std::memory_order_relaxed);
    if (std::atomic<bool>* flag = interrupted_flag.load(std::memory_order_relaxed))
        flag->store(true, std::memory_order_relaxed);
}

// Clears what an earlier run left before the handlers go in.
platform::InterruptionHandler armed(std::atomic<bool>& interrupted) {
    interrupted.store(false, std::memory_order_relaxed);
    first_signal.store(0, std::memory_order_relaxed);
    interrupted_flag.store(&interrupted, std::memory_order_relaxed);
    return on_interruption;
}

}  // namespace

InterruptSignals::InterruptSignals(std::atomic<bool>& interrupted)
    : handlers_(armed(interrupted)) {}

InterruptSignals::~InterruptSignals() {
    interrupted_flag.store(nullptr, std::memory_order_relaxed);
}

int InterruptSignals::exit_status() const {
    int number = first_signal.load(std::memory_order_relaxed);
    return number ? 128 + number : 0;
}

}  // namespace novixemu
