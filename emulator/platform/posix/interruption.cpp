#include "platform/interruption.h"

#include <csignal>

namespace novixemu::platform {
namespace {

InterruptionHandler installed = nullptr;
struct sigaction previous_int {};
struct sigaction previous_term {};

void on_signal(int signal_number) {
    if (InterruptionHandler handler = installed)
        handler(signal_number == SIGINT ? Interruption::interrupt : Interruption::terminate);
}

}  // namespace

InterruptionHandlers::InterruptionHandlers(InterruptionHandler handler) {
    installed = handler;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

InterruptionHandlers::~InterruptionHandlers() {
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    installed = nullptr;
}

}  // namespace novixemu::platform
