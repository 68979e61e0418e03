#include "library/interrupt_signals.h"

#include <csignal>

namespace novixemu {
namespace {

// What the handler touches: lock-free atomics only, which a signal handler may use.
std::atomic<std::atomic<bool>*> interrupted_flag{nullptr};
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct sigaction previous_int {
}, previous_term{};

void on_signal(int number) {
    int none = 0;
    first_signal.compare_exchange_strong(none, number, std::memory_order_relaxed);
    if (std::atomic<bool>* flag = interrupted_flag.load(std::memory_order_relaxed))
        flag->store(true, std::memory_order_relaxed);
}

}  // namespace

InterruptSignals::InterruptSignals(std::atomic<bool>& interrupted) {
    interrupted.store(false, std::memory_order_relaxed);
    first_signal.store(0, std::memory_order_relaxed);
    interrupted_flag.store(&interrupted, std::memory_order_relaxed);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &previous_int);
    sigaction(SIGTERM, &sa, &previous_term);
}

InterruptSignals::~InterruptSignals() {
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    interrupted_flag.store(nullptr, std::memory_order_relaxed);
}

int InterruptSignals::exit_status() const {
    int number = first_signal.load(std::memory_order_relaxed);
    return number ? 128 + number : 0;
}

}  // namespace novixemu
