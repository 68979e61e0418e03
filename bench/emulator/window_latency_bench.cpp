// From the mouse to the chip's touch registers through the window, under an X display with real
// input (xdotool): the time from a button press sent to the X server to the program's first read
// of REG_TOUCH_POSITION that shows it. Starting xdotool takes a few milliseconds itself: each
// press is timed from a run of xdotool that does nothing, just before it, to the program's read,
// less that run's time, and `xdotool_ms` says how long such a run took on average. Skipped
// without a display or xdotool.
#include <benchmark/benchmark.h>
#include <novixemu.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int PRESSES = 30;
constexpr uint32_t NO_TOUCH = 0x80008000;

std::atomic<bool> stop{false};
std::atomic<int64_t> pressed_seen_ns{0};  // when the program first read a touch, 0: not yet
std::atomic<bool> touching{false};

uint32_t read(uint32_t address) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(address >> 16);
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    NOVIXEMU_transfer(0);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (NOVIXEMU_transfer(0) & 0xFF) << (8 * i);
    NOVIXEMU_cs(0);
    return v;
}

void write(uint32_t address, uint32_t value) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(address >> 16 | 0x80);
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    for (int i = 0; i < 4; ++i)
        NOVIXEMU_transfer(value >> (8 * i));
    NOVIXEMU_cs(0);
}

// Turns the display on and busy-polls the touch, as the demo does.
void program() {
    while ((read(0x102400) & 0xFF) != 0x7C) {
    }
    write(0x10246C, 5);
    write(0x102428, 548);
    write(0x10243C, 292);
    write(0x102430, 480);
    write(0x102444, 272);
    while (!stop) {
        const bool now = read(0x102510) != NO_TOUCH;
        if (now && !touching)
            pressed_seen_ns = clock_type::now().time_since_epoch().count();
        touching = now;
    }
}

void BM_MouseToTouchRegisters(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || std::system("xdotool version >/dev/null 2>&1") != 0) {
        state.SkipWithError("needs an X display and xdotool");
        return;
    }
    std::vector<double> latencies;
    double xdotool_seconds = 0;
    std::thread person([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::system(
            "xdotool search --onlyvisible --name '^Veltra panel' windowfocus "
            "mousemove --window %1 480 272 >/dev/null 2>&1");
        for (int i = 0; i < PRESSES; ++i) {
            pressed_seen_ns = 0;
            const auto idle_started = clock_type::now();
            std::system("xdotool getmouselocation >/dev/null");
            const auto sent = clock_type::now();
            const double startup = std::chrono::duration<double>(sent - idle_started).count();
            xdotool_seconds += startup;
            std::system("xdotool mousedown 1");
            while (pressed_seen_ns == 0)
                std::this_thread::yield();
            latencies.push_back(double(pressed_seen_ns - sent.time_since_epoch().count()) / 1e9 -
                                startup);
            std::system("xdotool mouseup 1");
            while (touching)
                std::this_thread::yield();
            // A different phase of the frame each time.
            std::this_thread::sleep_for(std::chrono::microseconds(37'000 + 1'700 * i));
        }
        std::system("xdotool key Escape");
    });
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    p.entry_callback = program;
    p.frontend = NOVIXEMU_FRONTEND_WINDOW;
    p.touch_source = NOVIXEMU_TOUCH_MOUSE;
    p.scale = 2;
    p.print_stats = 0;
    NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    person.join();
    stop = true;
    double worst = 0;
    size_t i = 0;
    for (auto _ : state) {
        const double t = latencies[i++ % latencies.size()];
        worst = std::max(worst, t);
        state.SetIterationTime(t);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["xdotool_ms"] = xdotool_seconds / PRESSES * 1e3;
}
BENCHMARK(BM_MouseToTouchRegisters)
    ->UseManualTime()
    ->Iterations(PRESSES)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
