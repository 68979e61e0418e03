#include "platform/interruption.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace novixemu::platform {
namespace {

// Longer than a run takes to finish its files, shorter than the 5 s after which Windows ends a
// process whose console was closed regardless.
constexpr DWORD RUN_END_GRACE_MS = 4000;

std::atomic<InterruptionHandler> installed{nullptr};
// A close, log-off or shut-down is being handled: the process is ending.
std::atomic<bool> closing{false};

BOOL WINAPI on_console_event(DWORD event) {
    InterruptionHandler handler = installed.load();
    if (!handler)
        return FALSE;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            handler(Interruption::interrupt);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            closing.store(true);
            handler(Interruption::terminate);
            // Returning lets Windows end the process at once, with a status of its own. So this
            // thread waits while the run writes its files and the program exits with 143, which
            // ends the wait; only a program that carries on after its run sees the grace run out.
            Sleep(RUN_END_GRACE_MS);
            return TRUE;
        default:
            return FALSE;
    }
}

// raise(SIGINT) and raise(SIGTERM) inside the process reach the C run-time's handlers, not the
// console's: they are a request to end the run too.
using CrtHandler = void (*)(int);
CrtHandler previous_int = SIG_DFL;
CrtHandler previous_term = SIG_DFL;

void on_raised_signal(int signal_number) {
    // The C run-time resets the handler before calling it.
    std::signal(signal_number, on_raised_signal);
    if (InterruptionHandler handler = installed.load())
        handler(signal_number == SIGINT ? Interruption::interrupt : Interruption::terminate);
}

}  // namespace

InterruptionHandlers::InterruptionHandlers(InterruptionHandler handler) {
    installed.store(handler);
    previous_int = std::signal(SIGINT, on_raised_signal);
    previous_term = std::signal(SIGTERM, on_raised_signal);
    // Registered after the C run-time's own console handler, so it is asked first.
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

InterruptionHandlers::~InterruptionHandlers() {
    installed.store(nullptr);
    // The thread that handles a close holds the console's handler list until the process exits:
    // taking it out of the list would wait for that, until the grace ran out. The process is
    // ending; the handler stays in the list and, with nothing installed, passes later events on.
    if (!closing.load())
        SetConsoleCtrlHandler(on_console_event, FALSE);
    std::signal(SIGINT, previous_int);
    std::signal(SIGTERM, previous_term);
}

// Not _exit: that runs the DLLs' detach code, the C run-time's and this library's static
// destructors among it, while the program's threads are still going.
void end_process_now(int status) {
    TerminateProcess(GetCurrentProcess(), UINT(status));
    for (;;)
        Sleep(INFINITE);  // the process is ending; this thread goes with it
}

}  // namespace novixemu::platform
