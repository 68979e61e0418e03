#include "session/run_ending.h"

namespace novixemu {

std::unique_lock<std::mutex> RunEnding::hold(std::function<int()> finish) {
    std::unique_lock custody(custody_);
    finish_ = std::move(finish);
    return custody;
}

void RunEnding::while_in_program(std::unique_lock<std::mutex>& custody, void (*code)()) {
    custody.unlock();
    code();
    // After a finish elsewhere this waits until the process has ended.
    custody.lock();
}

int RunEnding::finished(int status) {
    finish_ = nullptr;
    status_ = status;
    return status;
}

std::optional<int> RunEnding::finish_elsewhere() {
    // Never unlocked: see the contract.
    custody_.lock();
    if (finish_)
        finished(finish_());
    return status_;
}

}  // namespace novixemu
