// Frame times of the display engine on the gauges and title screens, and of Cairo drawing the
// same lists. After the runs it prints the median Cairo time over ours and how far the two
// pictures differ (largest per-channel difference, pixels off by more than 16, PSNR). With
// RENDER_BENCH_PICTURES=FOLDER it also writes both pictures of each frame there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "cairo_replay.h"
#include "render/renderer.h"
#include "screen_lists.h"

namespace {

using namespace novixemu;

// Everything the benchmarks share: chip memory, the display lists and both renderers. The Cairo
// replay keeps a reference to *memory, so memory is declared before it and, as members are
// destroyed in reverse order, outlives it.
struct Scene {
    std::unique_ptr<ChipMemory> memory = std::make_unique<ChipMemory>();
    std::vector<uint32_t> setup;
    std::vector<uint32_t> gauges, title;
    Renderer renderer;
    std::unique_ptr<Frame> frame = std::make_unique<Frame>();
    std::unique_ptr<render_bench::CairoReplay> cairo;

    // The order matters: prepare_memory writes the font metrics that the list builders read, and
    // the setup list is rendered before any other so that the renderer knows the bitmap handles
    // the later lists draw with.
    Scene() {
        setup = render_bench::prepare_memory(*memory);
        gauges = render_bench::gauges_list(*memory, 4490, 1022);
        title = render_bench::title_list(*memory);
        renderer.reset();
        renderer.render_frame(setup, *memory, *frame);
        cairo = std::make_unique<render_bench::CairoReplay>(*memory, setup);
    }
};

// Built on the first call and then shared. The BM_ functions call it while passing their list,
// before the timed loop starts, so the construction is not measured.
Scene& scene() {
    static Scene s;
    return s;
}

void ours(benchmark::State& st, const std::vector<uint32_t>& list) {
    Scene& s = scene();
    for (auto _ : st) {
        s.renderer.render_frame(list, *s.memory, *s.frame);
        // Makes the picture count as used, so the compiler cannot drop the rendering.
        benchmark::DoNotOptimize(s.frame->rgb.data());
    }
}

void cairo(benchmark::State& st, const std::vector<uint32_t>& list) {
    Scene& s = scene();
    s.cairo->draw(list);  // builds the glyph masks once
    for (auto _ : st) {
        s.cairo->draw(list);
        // Makes the compiler treat memory as read here, so the drawing's writes have to be carried
        // out.
        benchmark::ClobberMemory();
    }
}

void BM_GaugesFrame(benchmark::State& st) {
    ours(st, scene().gauges);
}
void BM_GaugesFrameCairo(benchmark::State& st) {
    cairo(st, scene().gauges);
}
void BM_TitleFrame(benchmark::State& st) {
    ours(st, scene().title);
}
void BM_TitleFrameCairo(benchmark::State& st) {
    cairo(st, scene().title);
}

// Repetitions make the library report aggregates, among them the median that MedianReporter picks
// up. The unit matters too: main prints the stored numbers as microseconds.
BENCHMARK(BM_GaugesFrame)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_GaugesFrameCairo)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_TitleFrameCairo)->Unit(benchmark::kMicrosecond)->Repetitions(15);

// Keeps the median of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Single repetitions and the other aggregates are only printed. The key is the bare
            // function name, without the repetition suffix, which is what main looks up.
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// Draws the list once with each renderer and compares the two pictures channel by channel.
void compare(const char* name, const std::vector<uint32_t>& list) {
    Scene& s = scene();
    s.renderer.render_frame(list, *s.memory, *s.frame);
    s.cairo->draw(list);
    int largest = 0, off16 = 0, largest_x = 0, largest_y = 0;
    double squared = 0;
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            const uint32_t a = s.frame->rgb[size_t(y * PANEL_WIDTH + x)], b = s.cairo->pixel(x, y);
            int pixel_largest = 0;
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
                pixel_largest = std::max(pixel_largest, d);
                squared += double(d) * d;
            }
            // Strictly greater, so the position kept is the first one in row order that reaches
            // the maximum.
            if (pixel_largest > largest) {
                largest = pixel_largest;
                largest_x = x;
                largest_y = y;
            }
            // Counts a pixel once, however many of its channels are off.
            if (pixel_largest > 16)
                ++off16;
        }
    }
    if (const char* folder = std::getenv("RENDER_BENCH_PICTURES")) {
        s.cairo->write_png(std::string(folder) + "/" + name + "_cairo.png");
        // The surface borrows the frame's pixels without a copy: 32 bits each with the top byte
        // unused, so a row is PANEL_WIDTH * 4 bytes. It is destroyed while the frame still exists.
        cairo_surface_t* ours = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(s.frame->rgb.data()), CAIRO_FORMAT_RGB24, PANEL_WIDTH,
            PANEL_HEIGHT, PANEL_WIDTH * 4);
        cairo_surface_write_to_png(ours, (std::string(folder) + "/" + name + "_ours.png").c_str());
        cairo_surface_destroy(ours);
    }
    // The mean runs over all three channels. If every channel were off by 1, it would be 1 and the
    // PSNR 48.1 dB; identical pictures would divide by zero, hence the infinity.
    const double mse = squared / (PANEL_WIDTH * PANEL_HEIGHT * 3.0);
    const double psnr = mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
    std::printf(
        "%s against Cairo: largest channel difference %d (first at %d, %d), %d pixels off "
        "by more than 16, PSNR %.1f dB\n",
        name, largest, largest_x, largest_y, off16, psnr);
}

}  // namespace

int main(int argc, char** argv) {
    // Ours and Cairo's runs interleave, so a machine whose speed drifts (a shared host) skews
    // both alike and the ratio stays fair; a flag given on the command line overrides this.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program name, so that flags from the command line are parsed later and
    // win.
    args.insert(args.begin() + 1, interleave);
    int args_count = int(args.size());
    // Removes the flags it recognises and lowers args_count; whatever remains is reported as an
    // error below.
    benchmark::Initialize(&args_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(args_count, args.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& m = reporter.medians;
    for (const char* name : {"BM_GaugesFrame", "BM_TitleFrame"}) {
        const auto ours_it = m.find(name), cairo_it = m.find(std::string(name) + "Cairo");
        // A filter on the command line can leave either benchmark without a median; the ratio is
        // then skipped.
        if (ours_it != m.end() && cairo_it != m.end()) {
            std::printf("%s: median %.1f us, Cairo %.1f us: Cairo / ours = %.1f\n", name,
                        ours_it->second, cairo_it->second, cairo_it->second / ours_it->second);
        }
    }
    // Runs after all timings and whatever the filter selected.
    compare("gauges_frame", scene().gauges);
    compare("title_frame", scene().title);
    benchmark::Shutdown();
    return 0;
}
