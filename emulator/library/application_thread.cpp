// After a run: NOVIXEMU_run returns while the application thread usually still busy-polls, and
// may go on doing so until the process exits. Nothing it can reach is ever freed: the chip is
// allocated once and never destroyed (no static destructor touches it), and the bus state is the
// run's application thread's own (allocated per run, never freed). Every run has a generation
// number; a thread reaches the chip only while its generation is the current one. A stale
// application thread from an earlier run therefore sees a chip that answers every byte with 0 and
// ignores what it sends; each of its chip selects also sleeps 1 ms, so its polling stays cheap.
//
// The next run's program must not run beside the last one's: both are the same program's code
// over the same state. So a run starts only once every earlier application thread has returned
// from entry_callback or is parked: the new run asks them to park, and a stale thread that is
// asked parks at its next bus call, inside NOVIXEMU_cs or NOVIXEMU_transfer, for good. Its
// return or its parking is a release store that the new run acquires before it starts its own
// application thread, so whatever the old program wrote is ordered before the new one starts.
//
// A bus call that passed the generation check just before the run ended could still be inside
// the chip when the next run resets it. So each call marks itself in flight, and the end of a run
// waits until the application thread is out of the chip. The mark is a plain relaxed store, which
// keeps a bus byte a few nanoseconds; the end of the run pays for the ordering instead, with a
// process-wide memory barrier (platform/memory_barrier.h) that makes the thread's mark and its view
// of the generation agree before the mark is read.
#include "library/application_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/memory_barrier.h"
#include "platform/thread_name.h"
#include "platform/thread_slot.h"

namespace novixemu {

// One run's application thread as the bus sees it.
struct BusMaster {
    BusState bus;
    std::atomic<bool> in_chip{false};  // a bus call of this thread is under way
    std::atomic<bool> entry_returned{false};
    std::atomic<bool> park_asked{false};
    std::atomic<bool> parked{false};
    BusMaster* older = nullptr;
};

namespace {

// Odd while a run is going on; the application thread of that run carries the same number.
constinit std::atomic<uint32_t> current_generation{2};
// Allocated by the first run and never destroyed; the_bus is its bus, the way in of every byte.
Chip* the_chip = nullptr;
Bus* the_bus = nullptr;
// The newest run's application thread; older ones hang off it, so nothing is lost track of.
BusMaster* newest_master = nullptr;

// Null on every thread but an application thread, which keeps its own in the thread slot.
BusMaster* this_master() {
    return static_cast<BusMaster*>(platform::this_thread_slot());
}

[[noreturn]] void park(BusMaster& master) {
    master.parked.store(true, std::memory_order_release);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// A bus call that does not reach the chip: outside the chip's in-flight mark.
void stale_call() {
    if (BusMaster* master = this_master();
        master && master->park_asked.load(std::memory_order_acquire))
        park(*master);
}

void stale_select(uint32_t select) {
    stale_call();
    if (select & 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Marks the calling application thread as inside the chip for the lifetime of the object, and
// says whether it still belongs to the current run.
class BusCall {
  public:
    BusCall() : master_(this_master()) {
        if (!master_)
            return;
        master_->in_chip.store(true, std::memory_order_relaxed);
        // Only the compiler must keep the mark before the check; the CPU is ordered by the
        // barrier at the end of a run (see the top of this file).
        std::atomic_signal_fence(std::memory_order_seq_cst);
        current_ = master_->bus.generation == current_generation.load(std::memory_order_relaxed);
    }
    ~BusCall() {
        if (master_)
            master_->in_chip.store(false, std::memory_order_release);
    }
    BusCall(const BusCall&) = delete;
    BusCall& operator=(const BusCall&) = delete;

    bool current() const { return current_; }
    BusState& bus() const { return master_->bus; }

  private:
    BusMaster* master_;
    bool current_ = false;
};

}  // namespace

Chip& process_chip() {
    if (!the_chip) {
        the_chip = new Chip;
        the_bus = &the_chip->bus();
    }
    return *the_chip;
}

void NOVIXEMU_CALL chip_select(uint32_t select) {
    {
        BusCall call;
        if (call.current()) [[likely]] {
            the_bus->select(call.bus(), select);
            return;
        }
    }
    stale_select(select);
}

uint32_t NOVIXEMU_CALL chip_transfer(uint32_t value) {
    {
        BusCall call;
        if (call.current()) [[likely]]
            return the_bus->transfer(call.bus(), value);
    }
    stale_call();
    return 0;
}

bool earlier_programs_stopped(std::chrono::milliseconds patience) {
    const BusMaster* caller = this_master();
    for (BusMaster* master = newest_master; master; master = master->older)
        master->park_asked.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (const BusMaster* master = newest_master; master; master = master->older) {
        while (master != caller && !master->entry_returned.load(std::memory_order_acquire) &&
               !master->parked.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

ApplicationThread::ApplicationThread(Chip& chip, void (*entry)())
    : chip_(chip), master_(new BusMaster) {
    const uint32_t generation = (current_generation.load(std::memory_order_relaxed) | 1) + 2;
    current_generation.store(generation, std::memory_order_seq_cst);
    master_->bus.generation = generation;
    master_->older = newest_master;
    newest_master = master_;
    BusMaster* master = master_;
    std::thread([master, entry] {
        platform::set_this_thread_slot(master);
        name_this_thread("app");
        if (entry)
            entry();
        master->entry_returned.store(true, std::memory_order_release);
    }).detach();
    // While the program starts up: the barrier at the end of the run is then quick.
    platform::prepare_barrier_on_every_thread();
}

const std::atomic<bool>& ApplicationThread::entry_returned() const {
    return master_->entry_returned;
}

void ApplicationThread::let_go() {
    current_generation.store(master_->bus.generation + 1, std::memory_order_seq_cst);
    // A read of the application thread that waits for the chip to settle or for a change
    // (poll_wait.h) returns at once, and none waits again until the next run.
    chip_.end_waits();
    // Any call the thread starts from now on sees the stale generation and leaves the chip alone;
    // the barrier makes its mark of a call under way and its view of the generation agree.
    platform::barrier_on_every_thread();
    while (master_->in_chip.load(std::memory_order_acquire))
        std::this_thread::yield();
}

}  // namespace novixemu
