// The inspector on captures of the demo's gauges and title screens (gauges.vcap and title.vcap,
// written by the demo with NOVIXEMU_INSPECT_CAPTURE=1): opening a capture, the history of one
// pixel (goal: under 5 ms for any pixel of a demo frame), the panel after a word, and what
// recording a frame costs the display next to drawing it unrecorded.
//
//   PixelHistory/<where>   one pixel's history: the background, a needle, a digit, a pixel only
//                          clips keep words off, and a sweep over a 24 x 16 grid of the panel
//                          (per pixel; its slowest pixel as the counter slowest_ms)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/frame_record.h"
#include "inspect/inspector.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;

Inspector open_capture(const char* name) {
    Inspector in;
    std::string error;
    if (!Inspector::open(std::string(INSPECT_BENCH_DIR) + "/" + name, in, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return in;
}

Inspector& gauges() {
    static Inspector in = open_capture("gauges.vcap");
    return in;
}

void BM_OpenCapture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(open_capture("gauges.vcap"));
}
BENCHMARK(BM_OpenCapture)->Unit(benchmark::kMillisecond);

void pixel(benchmark::State& state, int x, int y) {
    PixelHistory h;
    for (auto _ : state) {
        gauges().pixel_history(x, y, h);
        benchmark::DoNotOptimize(h.events.data());
    }
    state.counters["events"] = double(h.events.size());
}
BENCHMARK_CAPTURE(pixel, background, 5, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pixel, needle, 84, 110)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pixel, digit, 60, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pixel, clipped_only, 240, 5)->Unit(benchmark::kMillisecond);

void BM_PixelHistorySweep(benchmark::State& state) {
    PixelHistory h;
    double slowest = 0, total = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int y = 5; y < PANEL_HEIGHT; y += PANEL_HEIGHT / 16) {
            for (int x = 7; x < PANEL_WIDTH; x += PANEL_WIDTH / 24) {
                const auto t0 = std::chrono::steady_clock::now();
                gauges().pixel_history(x, y, h);
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - t0;
                slowest = std::max(slowest, took.count());
                total += took.count();
                ++pixels;
            }
        }
    }
    state.SetItemsProcessed(pixels);
    state.counters["slowest_ms"] = slowest;
    state.counters["per_pixel_ms"] = pixels ? total / double(pixels) : 0;
}
BENCHMARK(BM_PixelHistorySweep)->Unit(benchmark::kMillisecond);

void BM_PanelAfterWord(benchmark::State& state) {
    const uint32_t word = uint32_t(gauges().list().words.size() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(gauges().panel_after(word));
}
BENCHMARK(BM_PanelAfterWord)->Unit(benchmark::kMillisecond);

// The display's own cost: a gauges frame drawn as every frame is, and drawn with its record
// (the bytes it reads copied first, then the record filled), as while captures are on.
void draw(benchmark::State& state, bool recorded) {
    const CaptureFile& c = gauges().capture();
    auto memory = std::make_unique<ChipMemory>();
    for (const MemoryRange& r : c.frame.memory) {
        for (size_t i = 0; i < r.bytes.size(); ++i)
            memory->set_graphics_byte(r.address + uint32_t(i), r.bytes[i]);
    }
    Renderer renderer;
    auto frame = std::make_unique<Frame>();
    FrameRecorder recorder;
    FrameRecord record;
    for (auto _ : state) {
        renderer.set_bitmap_handles(c.frame.handles);
        if (recorded) {
            const ChipMemory& from = recorder.begin(*memory);
            renderer.render_frame(c.frame.list, from, *frame, &recorder);
            recorder.finish(record);
        } else {
            renderer.render_frame(c.frame.list, *memory, *frame);
        }
        benchmark::DoNotOptimize(frame->rgb.data());
    }
}
BENCHMARK_CAPTURE(draw, unrecorded, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(draw, recorded, true)->Unit(benchmark::kMicrosecond);

void BM_EncodeCapture(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state)
        bytes = encode_capture(gauges().capture()).size();
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeCapture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
