#include "core/chip.h"

#include <thread>

#include "render/builtin_fonts.h"

namespace novixemu {

Chip::Chip() : display(*this), coprocessor(*this) {}

void Chip::reset(const ChipConfig& config) {
    touch_.store(config.touch, std::memory_order_relaxed);
    bus_timing_.store(config.bus_timing, std::memory_order_relaxed);
    fast_.store(config.fast, std::memory_order_relaxed);
    idle_wait_.store(config.idle_wait, std::memory_order_relaxed);
    changes.open();
    memory.clear_ram();
    install_builtin_fonts(memory);
    registers.reset();
    stats.reset();
    list_origins.set_recording(false);
    list_origins.reset();
    fifo_write_published.store(0, std::memory_order_release);
    renderer.reset();
    display.reset();
    coprocessor.reset();
    started_ = std::chrono::steady_clock::now();
    boot_at_ns_.store((started_ + config.boot).time_since_epoch().count(),
                      std::memory_order_relaxed);
}

void Chip::start_threads() {
    coprocessor.start();
    display.start(fast_.load(std::memory_order_relaxed));
    settling_.store(true, std::memory_order_release);
}

void Chip::stop_threads() {
    stop_settling();
    display.stop();
    coprocessor.stop();
}

void Chip::settle() {
    // Quiet means: the coprocessor has run dry since the last thing that woke it, nothing woke it
    // since, and (in fast mode with the display on) no swap is outstanding. A routine that shows a
    // list every frame (a calibration, the logo) keeps a swap outstanding until it ends, so the
    // read answers once it has: how far the routine got never shows.
    const bool fast = fast_.load(std::memory_order_relaxed);
    while (settling()) {
        const uint32_t wakes = coprocessor.wakes();
        coprocessor.wait_settled(wakes, [this] { return settling(); });
        const uint64_t swaps = display.swaps_completed();
        // Outstanding, not merely pending: a swap the display has taken but whose coprocessor
        // wake-up is still to come counts too.
        if (!fast || !frame_period(registers) || !display.swap_outstanding()) {
            if (coprocessor.wakes() == wakes)
                return;
            continue;
        }
        while (display.swaps_completed() == swaps && settling())
            std::this_thread::yield();
    }
}

void Chip::run_frame() {
    display.produce_frame();
}

StatisticsSnapshot Chip::statistics() const {
    StatisticsSnapshot s = stats.snapshot();
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return s;
}

}  // namespace novixemu
