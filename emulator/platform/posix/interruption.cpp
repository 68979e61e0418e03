/*
 * Turns SIGINT and SIGTERM into calls of one process-wide handler while an InterruptionHandlers
 * object lives. The constructor publishes the handler and saves the previous signal actions; the
 * destructor puts those back.
 */
#include "platform/interruption.h"

#include <atomic>
#include <csignal>

namespace novixemu::platform {
namespace {

// Read by the signal handler on whichever thread the signal lands: a lock-free atomic.
std::atomic<InterruptionHandler> installed{nullptr};
static_assert(std::atomic<InterruptionHandler>::is_always_lock_free);
struct sigaction previous_int {};
struct sigaction previous_term {};

void on_signal(int signal_number) {
    if (InterruptionHandler handler = installed.load(std::memory_order_relaxed))
        handler(signal_number == SIGINT ? Interruption::interrupt : Interruption::terminate);
}

}  // namespace

InterruptionHandlers::InterruptionHandlers(InterruptionHandler handler) {
    // Stored before the signals are hooked, so the first one to arrive already finds a handler.
    installed.store(handler, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

InterruptionHandlers::~InterruptionHandlers() {
    // Unhooked before the handler is cleared: in the other order a signal landing in between would
    // be swallowed.
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    installed.store(nullptr, std::memory_order_relaxed);
}

}  // namespace novixemu::platform
