// The deadline a signal sets a run: it ends by itself within FRONT_END_GRACE, or its files are
// finished from a thread of this object's and the process ends with the signal's status, so that
// every signal ends every run within 3 s, whatever the program and its idle callback do.
//
// Contract
// - While a SignalDeadline lives, a thread of its own looks at `signals` every SIGNAL_POLL: a
//   signal handler may only store to an atomic, so nothing can wake a thread from it.
// - Once a signal has come, the run has FRONT_END_GRACE to end by itself (the destructor). When
//   it has not (the front end is stuck in the program's code, an idle callback that never
//   returns), `finish_elsewhere` is called on one more thread: it finishes every file with the
//   outputs' own finishing code and returns the process's exit status, and the process ends with
//   it at once (platform::end_process_now), right after the files are complete.
// - When the files are still not complete FILES_DEADLINE after the signal (an output that does
//   not take its bytes, such as a pipe nobody reads), one line says so and the process ends with
//   status 3.
// - The destructor stops the thread, unless a takeover has begun: then it waits for the process
//   to end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "library/interrupt_signals.h"

namespace novixemu {

inline constexpr std::chrono::milliseconds SIGNAL_POLL{10};
// A front end that is not stuck ends its run in milliseconds; a slow machine under a sanitizer,
// with a recording and captures to complete, in a few hundred.
inline constexpr std::chrono::milliseconds FRONT_END_GRACE{1500};
inline constexpr std::chrono::milliseconds FILES_DEADLINE{2800};

class SignalDeadline {
  public:
    SignalDeadline(const InterruptSignals& signals, std::function<int()> finish_elsewhere);
    ~SignalDeadline();
    SignalDeadline(const SignalDeadline&) = delete;
    SignalDeadline& operator=(const SignalDeadline&) = delete;

  private:
    void watch();
    [[noreturn]] void take_over(std::chrono::steady_clock::time_point signalled);

    const InterruptSignals& signals_;
    std::function<int()> finish_elsewhere_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool run_ended_ = false;
    std::optional<int> taken_over_status_;  // what finish_elsewhere returned
    std::thread thread_;
};

}  // namespace novixemu
