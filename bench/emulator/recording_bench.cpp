// What GIF recording costs: on the front end's thread (the copy of a frame handed to the encoder,
// at the display's 60 frames a second) and on the encoder's own thread (one gauges frame encoded),
// and the size of ten seconds of gauges whose needles move every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "render/renderer.h"
#include "screen_lists.h"
#include "session/capture/gif_recorder.h"
#include "session/capture/gif_writer.h"

namespace {

using namespace novixemu;

constexpr int SECONDS = 10;
constexpr int FRAMES_A_SECOND = 60;

// Ten seconds of the gauges screen: the first needle sweeps, the second follows a random walk, as
// they do while a finger drags across the panel.
const std::vector<std::unique_ptr<Frame>>& gauges_frames() {
    static const std::vector<std::unique_ptr<Frame>> frames = [] {
        auto memory = std::make_unique<ChipMemory>();
        Renderer renderer;
        std::vector<uint32_t> setup = render_bench::prepare_memory(*memory);
        renderer.reset();
        std::vector<std::unique_ptr<Frame>> out;
        auto scratch = std::make_unique<Frame>();
        renderer.render_frame(setup, *memory, *scratch);
        int32_t random = 4000;
        uint32_t seed = 12345;
        for (int i = 0; i < SECONDS * FRAMES_A_SECOND; ++i) {
            seed = seed * 1664525 + 1013904223;
            random = std::clamp<int32_t>(random + int32_t(seed >> 24) - 128, 0, 9000);
            const int32_t sweep = (i * 30) % 18000;
            out.push_back(std::make_unique<Frame>());
            renderer.render_frame(
                render_bench::gauges_list(*memory, sweep < 9000 ? sweep : 18000 - sweep, random),
                *memory, *out.back());
        }
        return out;
    }();
    return frames;
}

std::string temporary_gif(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The front end's cost a frame, at the display's pace: the encoder keeps up in the background.
void BM_RecordingOnTheFrontEndsThread(benchmark::State& state) {
    const auto& frames = gauges_frames();
    GifRecorder recorder;
    std::string error;
    if (!recorder.start(temporary_gif("novixemu_bench_front.gif"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    auto next = started;
    size_t i = 0;
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(1'000'000 / FRAMES_A_SECOND);
        const auto before = clock::now();
        recorder.frame_shown(
            *frames[i % frames.size()], i + 1,
            std::chrono::duration_cast<std::chrono::microseconds>(before - started));
        state.SetIterationTime(std::chrono::duration<double>(clock::now() - before).count());
        ++i;
    }
    recorder.stop(std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - started),
                  error);
}
BENCHMARK(BM_RecordingOnTheFrontEndsThread)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// The encoder thread's work for one gauges frame, and the file ten seconds of them make.
void BM_GifEncodeGaugesFrame(benchmark::State& state) {
    const auto& frames = gauges_frames();
    const std::string path = temporary_gif("novixemu_bench_encode.gif");
    std::string error;
    for (auto _ : state) {
        GifWriter writer;
        writer.open(path, error);
        for (size_t i = 0; i < frames.size(); ++i) {
            // 60 frames a second come out as 2, 2, 1... centiseconds; the recorder folds the
            // ones too short to show, so two of three frames are encoded.
            if (i % 3 != 2)
                writer.add(frames[i]->rgb.data(), 2, i + 1, error);
        }
        writer.finish(error);
    }
    const auto bytes = std::filesystem::file_size(path);
    state.counters["frames"] = benchmark::Counter(double(frames.size() * 2 / 3),
                                                  benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::kIs1000);
    state.counters["ten_second_file_MB"] = double(bytes) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_GifEncodeGaugesFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
