// A user's request to end the run: Ctrl+C, a termination request, the terminal or the console
// closed; and a closed pipe, which must not end the process.
//
// Contract
// - While an InterruptionHandlers object lives, such a request calls `handler` instead of
//   ending the process. On Linux these are SIGINT, SIGTERM and SIGHUP; on Windows Ctrl+C and
//   Ctrl+Break (an interrupt) and closing the console, logging off or shutting down (a
//   termination).
// - While it lives, writing into a pipe whose reader has gone does not end the process either
//   (Linux ignores SIGPIPE meanwhile): the write fails (EPIPE), and the output that made it
//   reports it as its own error. Windows has no such signal; the write fails there too.
// - `handler` runs in a signal handler on Linux and on a thread of its own on Windows: it may
//   only store to atomics.
// - Windows ends a process whose console is closed as soon as its handler returns, with a
//   status of its own, so the handler for a termination does not return: the run ends, writes
//   its files and the program exits with its own status while it waits. Only a program still
//   running a few seconds later, near the end of the system's grace period, is ended by Windows.
// - The destructor puts back what was there before.
// - end_process_now() ends the process at once with `status`: no exit handlers, no static
//   destructors, no buffered output written (what must be complete is written before).
#pragma once

namespace novixemu::platform {

enum class Interruption {
    hangup = 1,      // SIGHUP, the terminal closed: exit status 129
    interrupt = 2,   // SIGINT, Ctrl+C: exit status 130
    terminate = 15,  // SIGTERM, the console closed: exit status 143
};

using InterruptionHandler = void (*)(Interruption);

class InterruptionHandlers {
  public:
    explicit InterruptionHandlers(InterruptionHandler handler);
    ~InterruptionHandlers();
    InterruptionHandlers(const InterruptionHandlers&) = delete;
    InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;
};

[[noreturn]] void end_process_now(int status);

}  // namespace novixemu::platform
