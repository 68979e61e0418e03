#include "core/frame_bands.h"

#include <algorithm>

#include "platform/address_wait.h"
#include "platform/spin_pause.h"
#include "platform/thread_name.h"

namespace novixemu {
namespace {

using clock = std::chrono::steady_clock;

// The display's half of a frame usually ends within a few microseconds of the band thread's;
// past this the lower rows are late (the band thread was not scheduled) and it sleeps.
constexpr auto BAND_SPIN = std::chrono::microseconds(50);
// Rows the split moves by in a frame, and how near the panel's edges it may go: each thread
// always draws a few rows, so the other's time is known.
constexpr int SPLIT_STEP = 2;
constexpr int SPLIT_MARGIN = 8;

}  // namespace

FrameBands::~FrameBands() {
    stop();
}

void FrameBands::render(Renderer& renderer, std::span<const uint32_t> list,
                        const ChipMemory& memory, Frame& frame) {
    if (!thread_.joinable()) {
        stop_.store(false, std::memory_order_relaxed);
        thread_ = std::thread([this] {
            name_this_thread("display rows");
            thread_main();
        });
    }
    // The band thread is idle (it finished the last job, which this thread saw), so its renderer
    // and the job's fields are this thread's until the job is posted.
    renderer_.set_bitmap_handles(renderer.bitmap_handles());
    list_ = list;
    memory_ = &memory;
    frame_ = &frame;
    first_row_ = split_;
    const uint32_t job = posted_.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (band_parked_.load(std::memory_order_seq_cst))
        platform::wake_one_waiter(posted_);
    const clock::time_point started = clock::now();
    renderer.render_rows(list, memory, frame, 0, first_row_);
    const auto upper = clock::now() - started;
    wait_for_lower_rows(job);
    balance(std::chrono::duration_cast<std::chrono::nanoseconds>(upper));
}

void FrameBands::wait_for_lower_rows(uint32_t job) {
    const clock::time_point until = clock::now() + BAND_SPIN;
    for (uint32_t i = 0; done_.load(std::memory_order_acquire) != job; ++i) {
        platform::spin_pause();
        if ((i & 63) != 63 || clock::now() < until)
            continue;
        // The band thread announces its finish before it looks for a sleeper (both seq_cst):
        // either this sees the job done, or the band thread sees it parked and wakes it.
        display_parked_.store(true, std::memory_order_seq_cst);
        for (uint32_t seen = done_.load(std::memory_order_seq_cst); seen != job;
             seen = done_.load(std::memory_order_seq_cst))
            platform::wait_while_equal(done_, seen);
        display_parked_.store(false, std::memory_order_relaxed);
    }
}

void FrameBands::balance(std::chrono::nanoseconds upper) {
    if (upper > lower_time_)
        split_ = std::max(split_ - SPLIT_STEP, SPLIT_MARGIN);
    else if (upper < lower_time_)
        split_ = std::min(split_ + SPLIT_STEP, PANEL_HEIGHT - SPLIT_MARGIN);
}

void FrameBands::stop() {
    if (!thread_.joinable())
        return;
    stop_.store(true, std::memory_order_seq_cst);
    posted_.fetch_add(1, std::memory_order_seq_cst);
    platform::wake_one_waiter(posted_);
    thread_.join();
    // A job number the stop used up: the next thread starts level with the count.
    done_.store(posted_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void FrameBands::thread_main() {
    uint32_t seen = done_.load(std::memory_order_acquire);
    while (!stop_.load(std::memory_order_acquire)) {
        const uint32_t job = posted_.load(std::memory_order_acquire);
        if (job == seen) {
            band_parked_.store(true, std::memory_order_seq_cst);
            if (posted_.load(std::memory_order_seq_cst) == seen)
                platform::wait_while_equal(posted_, seen);
            band_parked_.store(false, std::memory_order_relaxed);
            continue;
        }
        // stop() sets the flag before it bumps the count: a bump seen here may be the stop's.
        if (stop_.load(std::memory_order_seq_cst))
            break;
        seen = job;
        const clock::time_point started = clock::now();
        renderer_.render_rows(list_, *memory_, *frame_, first_row_, PANEL_HEIGHT);
        lower_time_ = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - started);
        done_.store(job, std::memory_order_seq_cst);
        if (display_parked_.load(std::memory_order_seq_cst))
            platform::wake_one_waiter(done_);
    }
}

}  // namespace novixemu
