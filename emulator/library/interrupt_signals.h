// SIGINT and SIGTERM during a run (on Windows Ctrl+C and closing the console, see
// platform/interruption.h): they end it as cleanly as the frame limit does (the summary is
// printed, every file is complete), and the process then reports which signal ended it, with the
// status a shell gives a command killed by it: 128 + the signal's number, 130 for SIGINT and 143
// for SIGTERM. A script can so tell an interrupted run from a finished one.
//
// Contract
// - While an InterruptSignals lives, either signal sets `interrupted`; the handlers that were
//   there before come back when it is destroyed. One lives at a time (NOVIXEMU_run allows one
//   run at a time).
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
