// How a run is asked to end from outside its front end, and how its outputs are finished when
// the front end cannot come back to do it.
//
// Contract
// - interrupted: true once a signal has asked the run to end. A lock-free atomic that a signal
//   handler sets, so it lives as long as the process: a handler still running as the run ends
//   must not store into memory that has gone. The run loop looks at it on every turn, a few
//   milliseconds apart.
// - The run's outputs (the PNG captures, the GIF recording, the touch script) and its summary are
//   finished exactly once, either by the run loop on the front end's thread as the run ends, or
//   by finish_elsewhere() on another thread when the front end is stuck in the program's code (an
//   idle callback that never returns).
// - Custody: the run loop holds the outputs from its first turn to its finish (hold(), a lock on
//   this object), and lets go of them only while the program's own code runs on its thread
//   (while_in_program(): the idle callback). So the outputs are used by one thread at a time,
//   each handing them on through the lock, and never by two at once.
// - finished(status): the run loop's finish, in custody: the status it gave is kept and the
//   finishing function given to hold() is never called again.
// - finish_elsewhere() waits for custody (the loop is in the program's code, or has finished),
//   finishes the outputs with the function given to hold() unless the loop finished them, and
//   returns the status; none when no run loop ever held the outputs. It never gives custody
//   back, so the front end can do nothing more with them: its caller ends the process.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace novixemu {

class RunEnding {
  public:
    explicit RunEnding(const std::atomic<bool>& interrupted_flag) : interrupted(interrupted_flag) {}
    RunEnding(const RunEnding&) = delete;
    RunEnding& operator=(const RunEnding&) = delete;

    const std::atomic<bool>& interrupted;

    // The run loop, on the front end's thread. `finish` finishes every output and prints the
    // summary, as a run that a signal ended; it returns the run loop's status.
    [[nodiscard]] std::unique_lock<std::mutex> hold(std::function<int()> finish);
    void while_in_program(std::unique_lock<std::mutex>& custody, void (*code)());
    int finished(int status);

    // Any other thread.
    std::optional<int> finish_elsewhere();

  private:
    std::mutex custody_;
    std::function<int()> finish_;  // set while a run loop holds the outputs
    std::optional<int> status_;
};

}  // namespace novixemu
