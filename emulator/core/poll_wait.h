// Idle-loop detection: a program that polls a register for an answer that cannot change yet is
// kept waiting inside its read instead of spinning the bus, until something it could see changes.
//
// Contract
// - ChipChanges counts what the program could observe change on its own: the coprocessor made
//   progress (REG_FIFO_READ, REG_LIST_FILL, memory it wrote, a fault, the touch transform), the
//   display took a swap or showed a frame (REG_LIST_SWAP, REG_FRAME_COUNT, the touch registers),
//   and the end of a run (close()). The blocks call changed(); any thread may.
// - PollDetector is one bus master's memory of its last answer per register cell. A register read
//   that gives the same answer as the last read of that cell, with nothing counted since, is a
//   poll. After POLL_SPIN of polling (POLL_SPIN_FAST in fast speed) the read waits
//   (wait_for_change) until the count moves or POLL_WAIT_LIMIT has passed, at most until the boot
//   completes, and then reads the register afresh. While the coprocessor has not finished looking
//   at what it was handed, the spin is at least POLL_SPIN_WHILE_BUSY and the wait at most
//   POLL_WAIT_WHILE_BUSY. A poll ends when its answer changes; the next repeat starts a new one. So
//   every read still happens and returns what the register holds when it is made; only the time
//   between two reads grows, never the traffic.
// - With NOVIXEMU_IDLE=spin nothing waits.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/registers.h"

namespace novixemu {

// A poll spins this long before it waits. In realtime the next change is usually a frame away,
// so the spin only has to outlast a program's one-off re-read (the demo reads REG_FIFO_WRITE
// again right after its drain loop), which comes within a microsecond. In fast speed the next
// change usually comes within a frame of a tenth of a millisecond, and a wake-up on a busy
// machine costs tens of microseconds of it: on two cores the gauges ran at about 8,700 frames/s
// with a 5 us spin, 11,000 with 200 us and 12,500 spinning throughout.
inline constexpr std::chrono::microseconds POLL_SPIN{5};
inline constexpr std::chrono::microseconds POLL_SPIN_FAST{200};
// No poll waits longer than this: a change the count does not cover (a register the program
// wrote from elsewhere, a block we forgot) then costs at most this.
inline constexpr std::chrono::milliseconds POLL_WAIT_LIMIT{1};
// While the coprocessor has been handed work it has not finished looking at, its answer comes
// within the time it takes to run that work: a poll spins at least this long (yielding the CPU
// after POLL_SPIN, in case the coprocessor waits for this very one) and then waits at most
// POLL_WAIT_WHILE_BUSY. A batch of 1 KiB takes the coprocessor about 10 us; with a 5 us spin
// every such round trip parked the program and woke it again (7 futex calls a batch).
// The short wait: the coprocessor hands its answer over with a wake-up, and the woken program
// often preempts it on its CPU; the coprocessor then waits in that CPU's queue, and when the
// program parks, the CPU may go to another runnable thread for a whole time slice. A scheduler
// trace of 2 KiB round trips on two busy CPUs showed the program's full 1 ms wait with the
// coprocessor runnable and unscheduled throughout, running 6 us after the program's timer woke.
// A coprocessor that waits for a swap or for more bytes has looked at its work: the long limit
// holds then.
inline constexpr std::chrono::microseconds POLL_SPIN_WHILE_BUSY{50};
inline constexpr std::chrono::microseconds POLL_WAIT_WHILE_BUSY{50};

class ChipChanges {
  public:
    uint32_t count() const { return count_.load(std::memory_order_seq_cst); }

    // The end of a run: every wait returns, and none begins, until open() (the next reset).
    void close() {
        closed_.store(true, std::memory_order_seq_cst);
        changed();
    }
    void open() { closed_.store(false, std::memory_order_seq_cst); }

    void changed() {
        count_.fetch_add(1, std::memory_order_seq_cst);
        // Waiters announce themselves before they look at the count (both seq_cst): either the
        // waiter sees the new count, or this sees the waiter and wakes it under the lock.
        if (waiters_.load(std::memory_order_seq_cst) != 0) {
            { std::lock_guard lock(mutex_); }
            wake_.notify_all();
        }
    }

    // Returns once count() != seen or at `deadline`, whichever comes first.
    void wait_for_change(uint32_t seen, std::chrono::steady_clock::time_point deadline) {
        waiters_.fetch_add(1, std::memory_order_seq_cst);
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, deadline, [&] {
                return count() != seen || closed_.load(std::memory_order_seq_cst);
            });
        }
        waiters_.fetch_sub(1, std::memory_order_seq_cst);
    }

  private:
    std::atomic<uint32_t> count_{0};
    std::atomic<uint32_t> waiters_{0};
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

class PollDetector {
  public:
    struct Answer {
        uint32_t value = 0;
        uint32_t changes = 0;  // ChipChanges::count() before the register was read
        bool valid = false;
    };

    void record(uint32_t cell, uint32_t value, uint32_t changes) {
        answers_[cell] = {value, changes, true};
    }
    bool repeats(uint32_t cell, uint32_t value, uint32_t changes) const {
        const Answer& a = answers_[cell];
        return a.valid && a.value == value && a.changes == changes;
    }
    // Nanoseconds on the steady clock since the current poll began; 0: not polling.
    int64_t polling_since_ns = 0;

  private:
    std::array<Answer, REGISTER_CELLS> answers_{};
};

}  // namespace novixemu
