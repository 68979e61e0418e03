#include "core/chip.h"

#include <thread>

#include "render/builtin_fonts.h"

namespace novixemu {

Chip::Chip() : bus_(state_, *this), display_(state_, *this), coprocessor_(state_, *this) {}

void Chip::reset(const ChipConfig& config) {
    deterministic_ = config.deterministic;
    state_.changes.open();
    state_.memory.clear_ram();
    install_builtin_fonts(state_.memory);
    state_.registers.reset();
    state_.stats.reset();
    state_.list_origins.set_recording(false);
    state_.list_origins.reset();
    display_.reset({config.touch, config.fast});
    coprocessor_.reset(config.coprocessor_step_hook);
    started_ = std::chrono::steady_clock::now();
    bus_.reset({config.bus_timing, config.idle_wait, config.boot});
}

void Chip::start_threads() {
    coprocessor_.start();
    display_.start();
    settling_.store(deterministic_, std::memory_order_release);
}

void Chip::stop_threads() {
    settling_.store(false, std::memory_order_release);
    display_.stop();
    coprocessor_.stop();
}

void Chip::end_waits() {
    settling_.store(false, std::memory_order_release);
    state_.changes.close();
}

std::vector<uint8_t> Chip::frame_capture(const char* release) const {
    const FrameRecord* record = display_.frame_record();
    if (!record)
        return {};
    return encode_capture(CaptureFile{*record, std::nullopt, release});
}

std::vector<uint8_t> Chip::fault_capture(const char* release) const {
    const std::optional<CaptureFile> capture = coprocessor_.last_fault_capture(release);
    return capture ? encode_capture(*capture) : std::vector<uint8_t>{};
}

bool Chip::run_coprocessor() {
    const bool progress = coprocessor_.step();
    if (progress)
        state_.changes.changed();
    return progress;
}

void Chip::start_fifo_at(uint32_t offset) {
    state_.registers.store(REG_FIFO_WRITE, offset);
    coprocessor_.publish_write_offset(offset);
    coprocessor_.set_read_offset(offset);
}

void Chip::list_swap_written() {
    // In a deterministic chip a request never merges with one the display has yet to take: how
    // many swaps the program's writes make must not depend on how far the display has come. And
    // the transaction ends only once the swap's frame is complete, so the display's lines of
    // that frame come before whatever the program has the coprocessor do next.
    settle();
    display_.request_swap(!deterministic_);
    while (settling() && frames_to_wait_for() && display_.swap_incomplete())
        std::this_thread::yield();
}

bool Chip::settle_before_progress_read() {
    if (!deterministic_)
        return false;
    settle();
    return true;
}

void Chip::settle() {
    // Quiet means: the coprocessor has run dry since the last thing that woke it, nothing woke it
    // since, and (in fast speed with the display on) no swap is outstanding. A routine that shows
    // a list every frame (a calibration, the logo) keeps a swap outstanding until it ends, so the
    // read answers once it has: how far the routine got never shows.
    while (settling()) {
        const uint32_t wakes = coprocessor_.wakes();
        coprocessor_.wait_settled(wakes, [this] { return settling(); });
        const uint64_t swaps = display_.swaps_completed();
        // Outstanding, not merely pending: a swap the display has taken but whose coprocessor
        // wake-up is still to come counts too.
        if (!frames_to_wait_for() || !display_.swap_outstanding()) {
            if (coprocessor_.wakes() == wakes)
                return;
            continue;
        }
        while (display_.swaps_completed() == swaps && settling() && !display_.frames_ended())
            std::this_thread::yield();
    }
}

StatisticsSnapshot Chip::statistics() const {
    StatisticsSnapshot s = state_.stats.snapshot();
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return s;
}

}  // namespace novixemu
