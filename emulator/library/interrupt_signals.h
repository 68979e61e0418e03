// SIGINT, SIGTERM and SIGHUP during a run (on Windows Ctrl+C and closing the console, see
// platform/interruption.h): they end it as cleanly as the frame limit does (the summary is
// printed, every file is complete), and the process then reports which signal ended it, with the
// status a shell gives a command killed by it: 128 + the signal's number, 130 for SIGINT, 143 for
// SIGTERM and 129 for SIGHUP. A script can so tell an interrupted run from a finished one. A
// front end that does not come back to end the run is the signal deadline's (signal_deadline.h).
//
// Contract
// - While an InterruptSignals lives, any of them sets `interrupted`, and a closed pipe is a
//   write error rather than the end of the process; what was there before comes back when it is
//   destroyed. One lives at a time (NOVIXEMU_run allows one run at a time).
// - exit_status(): 0 while no signal came, else the status for the first that did.
#pragma once

#include <atomic>

#include "platform/interruption.h"

namespace novixemu {

class InterruptSignals {
  public:
    explicit InterruptSignals(std::atomic<bool>& interrupted);
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    int exit_status() const;

  private:
    platform::InterruptionHandlers handlers_;
};

}  // namespace novixemu
