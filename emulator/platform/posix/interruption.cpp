/*
 * Routes termination signals to one handler for as long as an InterruptionHandlers object lives,
 * then restores the earlier dispositions. The handler and the saved dispositions are file-wide, so
 * only one object may live at a time: a second would overwrite what the first saved.
 */
#include "platform/interruption.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iterator>

namespace novixemu::platform {
namespace {

// Read by the signal handler on whichever thread the signal lands: a lock-free atomic.
std::atomic<InterruptionHandler> installed{nullptr};
static_assert(std::atomic<InterruptionHandler>::is_always_lock_free);

struct Caught {
    int signal_number;
    Interruption what;
};
constexpr Caught CAUGHT[] = {
    {SIGHUP, Interruption::hangup},
    {SIGINT, Interruption::interrupt},
    {SIGTERM, Interruption::terminate},
};
// previous[i] holds the disposition that CAUGHT[i] replaced.
struct sigaction previous[std::size(CAUGHT)] = {};
struct sigaction previous_pipe {};

void on_signal(int signal_number) {
    InterruptionHandler handler = installed.load(std::memory_order_relaxed);
    for (const Caught& c : CAUGHT) {
        if (c.signal_number == signal_number && handler)
            handler(c.what);
    }
}

}  // namespace

InterruptionHandlers::InterruptionHandlers(InterruptionHandler handler) {
    // Stored before the first sigaction(), so a signal arriving right after it finds the handler.
    installed.store(handler, std::memory_order_relaxed);
    struct sigaction action {};
    // The flags stay zero: without SA_RESTART, a blocking call that the signal interrupts can fail
    // with EINTR.
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(CAUGHT); ++i)
        sigaction(CAUGHT[i].signal_number, &action, &previous[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe);
}

InterruptionHandlers::~InterruptionHandlers() {
    sigaction(SIGPIPE, &previous_pipe, nullptr);
    for (size_t i = 0; i < std::size(CAUGHT); ++i)
        sigaction(CAUGHT[i].signal_number, &previous[i], nullptr);
    // Cleared last, since on_signal() would silently drop a signal that found it null.
    installed.store(nullptr, std::memory_order_relaxed);
}

void end_process_now(int status) {
    _exit(status);
}

}  // namespace novixemu::platform
