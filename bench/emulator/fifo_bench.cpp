// The command FIFO's round trip across batch sizes, in the idle mode a program gets by default
// (NOVIXEMU_IDLE=spin in the environment measures the spinning chip instead), on the library's
// application thread through the exported NOVIXEMU_cs / NOVIXEMU_transfer, bus timing off.
// Headless runs in fast speed (a poll spins 200 us before it waits); NOVIXEMU_SPEED=realtime
// measures the polls of a program in a window (5 us).
//
// A batch is display-list words (a CC_LIST_START every 2 KiB keeps the list within its 8 KiB),
// and its round trip runs from the first byte the host writes until REG_FIFO_READ has caught up
// with the last REG_FIFO_WRITE: what a program pays to hand a batch over and see it done.
//
// - FifoBlock/N: the batch in as few transactions as the 4092-byte ring allows, each published
//   with one REG_FIFO_WRITE and drained before the next (as fifo_write_block does).
// - FifoStreamed/N: the batch in 64-byte pieces, each published as soon as it is written and
//   the ring refilled while the coprocessor works (as a program that publishes each command).
// - FifoStall2KiB: 10 repetitions of 10,000 block batches of 2 KiB, for the tail.
//
// Counters: median_us and p999_us of single round trips, ns_per_byte (the median over the
// batch's bytes; goal: 1 to 4 KiB within 1.5x of 512 B's), max_us. Goal for FifoStall2KiB:
// p999_us <= 100 on two idle CPUs (taskset -c 0,1).
//
// FIFO_BENCH_TODAY_LIB names a folder holding an older libnovixemu.so: the benchmarks run first
// with that library (a child process, LD_LIBRARY_PATH), its table marked "today", then with
// the one built beside this program, so both stand in one run.
#include <benchmark/benchmark.h>
#include <novixemu.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exported_bus.h"
#include "quiet_run.h"

namespace {

using namespace exported_bus;

constexpr uint32_t RING_CAPACITY = 4092;
constexpr uint32_t CC_LIST_START = 0xFFFFFF00;
constexpr uint32_t STREAM_PIECE = 64;

std::vector<uint8_t> make_batch(uint32_t bytes) {
    std::vector<uint8_t> batch;
    for (uint32_t i = 0; i < bytes / 4; ++i) {
        uint32_t w = i % 512 == 0 ? CC_LIST_START : 0x40000000u | (i & 0x1FF) << 15 | (i & 0x1FF);
        for (int b = 0; b < 4; ++b)
            batch.push_back(uint8_t(w >> (8 * b)));
    }
    return batch;
}

// The host's side of the ring: its write offset and the room the live read offset leaves.
struct Ring {
    uint32_t wp = 0;
    uint32_t free_space() const { return RING_CAPACITY - ((wp - read16(REG_FIFO_READ)) & 0xFFF); }
    void write(const uint8_t* bytes, uint32_t n) {
        begin(MEM_COMMAND_FIFO + wp, true);
        for (uint32_t i = 0; i < n; ++i)
            NOVIXEMU_transfer(bytes[i]);
        NOVIXEMU_cs(0);
        wp = (wp + n) & 0xFFC;
        write16(REG_FIFO_WRITE, wp);
    }
    void drain() const {
        while (read16(REG_FIFO_READ) != wp) {
        }
    }
};

void send_block(Ring& ring, const std::vector<uint8_t>& batch) {
    for (uint32_t done = 0; done < batch.size();) {
        uint32_t n = std::min<uint32_t>(uint32_t(batch.size()) - done, RING_CAPACITY);
        ring.write(batch.data() + done, n);
        ring.drain();
        done += n;
    }
}

void send_streamed(Ring& ring, const std::vector<uint8_t>& batch) {
    for (uint32_t done = 0; done < batch.size();) {
        uint32_t n = std::min<uint32_t>(uint32_t(batch.size()) - done, STREAM_PIECE);
        while (ring.free_space() < n) {
        }
        ring.write(batch.data() + done, n);
        done += n;
    }
    ring.drain();
}

void report(benchmark::State& state, std::vector<double>& times, uint32_t bytes) {
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    state.counters["median_us"] = median * 1e6;
    state.counters["p999_us"] = times[std::min(times.size() - 1, times.size() * 999 / 1000)] * 1e6;
    state.counters["max_us"] = times.back() * 1e6;
    state.counters["ns_per_byte"] = median * 1e9 / bytes;
}

template <void (*Send)(Ring&, const std::vector<uint8_t>&)>
void RoundTrip(benchmark::State& state) {
    const uint32_t bytes = uint32_t(state.range(0));
    const std::vector<uint8_t> batch = make_batch(bytes);
    Ring ring;
    ring.wp = read16(REG_FIFO_WRITE);
    ring.drain();
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Send(ring, batch);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    report(state, times, bytes);
}

void FifoBlock(benchmark::State& state) {
    RoundTrip<send_block>(state);
}
void FifoStreamed(benchmark::State& state) {
    RoundTrip<send_streamed>(state);
}
BENCHMARK(FifoBlock)
    ->RangeMultiplier(2)
    ->Range(64, 64 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(FifoStreamed)
    ->RangeMultiplier(2)
    ->Range(64, 64 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void FifoStall2KiB(benchmark::State& state) {
    RoundTrip<send_block>(state);
}
BENCHMARK(FifoStall2KiB)
    ->Arg(2048)
    ->Iterations(10000)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void app_entry() {
    while ((read16(REG_CHIP_ID) & 0xFF) != 0x7C) {
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    raise(SIGTERM);  // ends the run
}

// Runs this program again on the library in `folder`; its table comes first.
void run_with_library(const char* folder, char** argv) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        std::string path = folder;
        if (const char* old = std::getenv("LD_LIBRARY_PATH"))
            path += std::string(":") + old;
        setenv("LD_LIBRARY_PATH", path.c_str(), 1);
        unsetenv("FIFO_BENCH_TODAY_LIB");
        execv("/proc/self/exe", argv);
        std::perror("fifo bench: exec");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* today = std::getenv("FIFO_BENCH_TODAY_LIB")) {
        std::printf("today (%s):\n", today);
        run_with_library(today, argv);
        std::printf("now:\n");
    }
    benchmark::Initialize(&argc, argv);
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    emulator_test::make_quiet_and_headless(params);
    params.entry_callback = app_entry;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
