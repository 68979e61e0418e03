// Costs of the emulated bus, measured the way the program pays them: on the library's
// application thread, through the exported NOVIXEMU_cs / NOVIXEMU_transfer variables, with bus
// timing off (as the demo runs) and the threads spinning rather than waiting for work.
//
// - FifoByte: one byte through NOVIXEMU_transfer inside a FIFO write transaction (goal <= 10 ns).
// - RegisterRead16: a whole 16-bit register read, chip select to deselect (goal <= 60 ns).
// - Batch368: 368 bytes of display-list words (a gauges frame's size) from the host publishing
//   REG_FIFO_WRITE until REG_FIFO_READ has caught up; the median of single batches is the
//   "median_us" counter (goal < 50 us).
#include <benchmark/benchmark.h>
#include <novixemu.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "exported_bus.h"
#include "quiet_run.h"

namespace {

using namespace exported_bus;

void FifoByte(benchmark::State& state) {
    begin(MEM_COMMAND_FIFO, true);
    uint32_t b = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(NOVIXEMU_transfer(b++));
    NOVIXEMU_cs(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FifoByte);

void RegisterRead16(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(read16(REG_FIFO_READ));
}
BENCHMARK(RegisterRead16);

void Batch368(benchmark::State& state) {
    std::vector<uint8_t> batch;
    auto put = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            batch.push_back(uint8_t(w >> (8 * i)));
    };
    put(0xFFFFFF00);  // CC_LIST_START
    for (int i = 0; i < 91; ++i)
        put(0x40000000u | uint32_t(i) << 15 | uint32_t(i));
    uint32_t wp = read16(REG_FIFO_WRITE);
    std::vector<double> times;
    for (auto _ : state) {
        begin(MEM_COMMAND_FIFO + wp, true);
        for (uint8_t b : batch)
            NOVIXEMU_transfer(b);
        NOVIXEMU_cs(0);
        wp = (wp + uint32_t(batch.size())) & 0xFFC;
        auto start = std::chrono::steady_clock::now();
        write16(REG_FIFO_WRITE, wp);
        while (read16(REG_FIFO_READ) != wp) {
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
}
BENCHMARK(Batch368)->UseManualTime()->Unit(benchmark::kMicrosecond);

void app_entry() {
    while ((read16(REG_CHIP_ID) & 0xFF) != 0x7C) {
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    raise(SIGTERM);  // ends the run
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    emulator_test::make_quiet_and_headless(params);
    // RegisterRead16 reads the same unchanging register again and again: in the default idle
    // mode the chip would make each read wait for a change, and the figure would be that wait.
    params.idle_mode = NOVIXEMU_IDLE_SPIN;
    params.entry_callback = app_entry;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
