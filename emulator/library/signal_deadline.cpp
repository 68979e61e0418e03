/*
 * Polls for a signal on a watcher thread, then allows the run one deadline to end and its files a
 * second. The destructor's flag and the finishing thread's status share one mutex and condition
 * variable. Once take_over() begins, only the end of the process follows.
 */
#include "library/signal_deadline.h"

#include <cstdio>

#include "platform/interruption.h"
#include "platform/thread_name.h"

namespace novixemu {

SignalDeadline::SignalDeadline(const InterruptSignals& signals,
                               std::function<int()> finish_elsewhere)
    : signals_(signals), finish_elsewhere_(std::move(finish_elsewhere)) {
    // Started in the body, when the members watch() reads are initialised.
    thread_ = std::thread([this] {
        name_this_thread("signal-deadline");
        watch();
    });
}

SignalDeadline::~SignalDeadline() {
    {
        // Without the mutex, the notification could fall between the watcher's test and its sleep,
        // and be lost.
        std::lock_guard lock(mutex_);
        run_ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SignalDeadline::watch() {
    std::unique_lock lock(mutex_);
    const auto ended = [this] { return run_ended_; };
    while (signals_.exit_status() == 0) {
        if (changed_.wait_for(lock, SIGNAL_POLL, ended))
            return;
    }
    const auto signalled = std::chrono::steady_clock::now();
    if (changed_.wait_until(lock, signalled + FRONT_END_GRACE, ended))
        return;
    // take_over() locks this non-recursive mutex again.
    lock.unlock();
    take_over(signalled);
}

// Never returns, so the destructor stays in join() and `this` outlives the detached thread's use.
void SignalDeadline::take_over(std::chrono::steady_clock::time_point signalled) {
    // Its own thread: finishing may block on an output, and this one keeps the deadline.
    std::thread([this] {
        name_this_thread("run-files");
        const int status = finish_elsewhere_();
        std::lock_guard lock(mutex_);
        taken_over_status_ = status;
        changed_.notify_all();
    }).detach();
    std::unique_lock lock(mutex_);
    // Also counted from `signalled`: 2800 - 1500 leaves about 1300 ms for the files.
    changed_.wait_until(lock, signalled + FILES_DEADLINE,
                        [this] { return taken_over_status_.has_value(); });
    if (taken_over_status_)
        platform::end_process_now(*taken_over_status_);
    std::fprintf(stderr,
                 "novixemu: interrupted, but the run's files were still not complete %.1f s "
                 "after the signal: status 3, some may be cut\n",
                 std::chrono::duration<double>(FILES_DEADLINE).count());
    platform::end_process_now(3);
}

}  // namespace novixemu
