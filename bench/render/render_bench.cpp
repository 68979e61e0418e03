// Frame times of the display engine on the gauges and title screens and on a grid of discs,
// beside the same lists drawn by Cairo and by Anti-Grain Geometry, by the display engine of an
// older checkout when the build has one (todays_engine.h), and beside a plain fill of the frame
// and its tag buffer: the least time any engine could take to write a whole frame.
//
//   taskset -c 0,1 ./build/ci/bench/render/render_bench
//
// All runs interleave, so a machine whose speed drifts skews every engine alike. After them it
// prints, per frame, each peer's median CPU time over ours (`Cairo / ours = R`), ours over the
// fill, and how far each peer's picture is from ours (largest per-channel difference, pixels off by
// more than 16, PSNR); the older engine must give the same colours and tags exactly. For the
// discs it prints the cost of a covered pixel (the discs' time less their clear's, over the
// pixels they touch) against the fill's cost of a pixel. With RENDER_BENCH_PICTURES=FOLDER it
// writes every engine's picture of each frame there as PNG.
//
// To time the older engine, configure with -DRENDER_BENCH_TODAY_SOURCE=CHECKOUT, for instance
// a `git worktree add /tmp/main main` of the project.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agg_peer.h"
#include "cairo_replay.h"
#include "render/renderer.h"
#include "screen_lists.h"
#include "todays_engine.h"

namespace {

using namespace novixemu;

constexpr int PIXELS = PANEL_WIDTH * PANEL_HEIGHT;
// The title's play button.
constexpr int32_t DISC_RADIUS_16THS = 320;

struct Engine {
    std::string name;
    std::function<void(std::span<const uint32_t>)> draw;
    std::function<uint32_t(int x, int y)> pixel;  // 0x00RRGGBB
    std::function<uint8_t(int x, int y)> tag;     // the chip's engines only
};

struct FrameList {
    std::string name;
    std::vector<uint32_t> words;
};

class Scene {
  public:
    Scene() {
        setup_ = render_bench::prepare_memory(*memory_);
        frames_ = {{"gauges frame", render_bench::gauges_list(*memory_, 4490, 1022)},
                   {"title frame", render_bench::title_list(*memory_)},
                   {"discs", render_bench::discs_list(DISC_RADIUS_16THS)},
                   {"clear", render_bench::clear_list()}};
        renderer_.reset();
        renderer_.render_frame(setup_, *memory_, *frame_);
        engines_.push_back(
            {"ours",
             [this](std::span<const uint32_t> list) {
                 renderer_.render_frame(list, *memory_, *frame_);
             },
             [this](int x, int y) { return frame_->rgb[size_t(y * PANEL_WIDTH + x)]; },
             [this](int x, int y) { return frame_->tag[size_t(y * PANEL_WIDTH + x)]; }});
        add_todays_engine();
        cairo_ = std::make_unique<render_bench::CairoReplay>(*memory_, setup_);
        add_replay("Cairo", *cairo_);
        agg_ = render_bench::make_agg_replay(*memory_, setup_, &agg_missing_);
        if (agg_)
            add_replay("AGG", *agg_);
    }
    ~Scene() {
        if (today_)
            todays_engine_destroy(today_);
    }

    const std::vector<FrameList>& frames() const { return frames_; }
    const std::vector<Engine>& engines() const { return engines_; }
    const Engine* engine(const std::string& name) const {
        for (const Engine& e : engines_) {
            if (e.name == name)
                return &e;
        }
        return nullptr;
    }
    const std::string& agg_missing() const { return agg_missing_; }
    Frame& spare_frame() { return *spare_; }

  private:
    void add_todays_engine() {
        std::vector<uint8_t> graphics(GRAPHICS_SPACE_SIZE);
        for (uint32_t a = 0; a < GRAPHICS_SPACE_SIZE; ++a)
            graphics[a] = memory_->graphics_byte(a);
        today_ = todays_engine_create(graphics.data());
        if (!today_)
            return;
        todays_engine_draw(today_, setup_.data(), setup_.size());
        engines_.push_back(
            {"today",
             [this](std::span<const uint32_t> list) {
                 todays_engine_draw(today_, list.data(), list.size());
             },
             [this](int x, int y) { return todays_engine_rgb(today_)[y * PANEL_WIDTH + x]; },
             [this](int x, int y) { return todays_engine_tag(today_)[y * PANEL_WIDTH + x]; }});
    }
    void add_replay(const char* name, render_bench::ListReplay& replay) {
        engines_.push_back({name,
                            [&replay](std::span<const uint32_t> list) { replay.draw(list); },
                            [&replay](int x, int y) { return replay.pixel(x, y); },
                            {}});
    }

    std::unique_ptr<ChipMemory> memory_ = std::make_unique<ChipMemory>();
    std::vector<uint32_t> setup_;
    std::vector<FrameList> frames_;
    Renderer renderer_;
    std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
    std::unique_ptr<Frame> spare_ = std::make_unique<Frame>();
    TodaysEngine* today_ = nullptr;
    std::unique_ptr<render_bench::CairoReplay> cairo_;
    std::unique_ptr<render_bench::ListReplay> agg_;
    std::string agg_missing_;
    std::vector<Engine> engines_;
};

// Built on the first call and then shared. The BM_ functions call it while passing their list,
// before the timed loop starts, so the construction is not measured.
Scene& scene() {
    static Scene s;
    return s;
}

std::string benchmark_name(const std::string& frame, const std::string& engine) {
    std::string name = frame + "/" + engine;
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

void register_benchmarks() {
    for (const FrameList& frame : scene().frames()) {
        for (const Engine& engine : scene().engines()) {
            benchmark::RegisterBenchmark(benchmark_name(frame.name, engine.name).c_str(),
                                         [&frame, &engine](benchmark::State& st) {
                                             // Peers build their glyph masks on the first draw.
                                             engine.draw(frame.words);
                                             for (auto _ : st) {
                                                 engine.draw(frame.words);
                                                 benchmark::ClobberMemory();
                                             }
                                         })
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(15);
        }
    }
    // The memory limit: every byte of the frame and its tags written once, as plainly as can be.
    benchmark::RegisterBenchmark("fill/frame_and_tags",
                                 [](benchmark::State& st) {
                                     Frame& f = scene().spare_frame();
                                     for (auto _ : st) {
                                         std::memset(f.rgb.data(), 0x37, sizeof(f.rgb));
                                         std::memset(f.tag.data(), 0, sizeof(f.tag));
                                         benchmark::ClobberMemory();
                                     }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(15);
}

// Keeps the median CPU time of each benchmark while printing as usual. Every engine draws on
// the one thread, so its CPU time is its time, and it stays true on a shared machine where the
// pinned CPUs also run other work.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

void write_png(const std::string& path, const Engine& engine) {
    std::vector<uint32_t> pixels(PIXELS);
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x)
            pixels[size_t(y * PANEL_WIDTH + x)] = engine.pixel(x, y);
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, PANEL_WIDTH,
        PANEL_HEIGHT, PANEL_WIDTH * 4);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// How far a peer's picture is from ours; both have drawn the same list.
void compare_picture(const std::string& frame, const Engine& ours, const Engine& peer) {
    int largest = 0, off16 = 0, largest_x = 0, largest_y = 0;
    double squared = 0;
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            const uint32_t a = ours.pixel(x, y), b = peer.pixel(x, y);
            int pixel_largest = 0;
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
                pixel_largest = std::max(pixel_largest, d);
                squared += double(d) * d;
            }
            if (pixel_largest > largest) {
                largest = pixel_largest;
                largest_x = x;
                largest_y = y;
            }
            if (pixel_largest > 16)
                ++off16;
        }
    }
    const double mse = squared / (PIXELS * 3.0);
    const double psnr = mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
    std::printf(
        "%s against %s: largest channel difference %d (first at %d, %d), %d pixels off by more "
        "than 16, PSNR %.1f dB\n",
        frame.c_str(), peer.name.c_str(), largest, largest_x, largest_y, off16, psnr);
}

// The older engine must draw exactly what ours does, colours and tags.
void compare_exactly(const std::string& frame, const Engine& ours, const Engine& today) {
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            if (ours.pixel(x, y) != today.pixel(x, y) || ours.tag(x, y) != today.tag(x, y)) {
                if (differ++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    }
    if (differ == 0) {
        std::printf("%s against today's engine: the same colours and tags\n", frame.c_str());
    } else {
        std::printf("%s against today's engine: %d pixels differ (first at %d, %d)\n",
                    frame.c_str(), differ, first_x, first_y);
    }
}

void compare_pictures() {
    const Engine& ours = *scene().engine("ours");
    const char* folder = std::getenv("RENDER_BENCH_PICTURES");
    for (const FrameList& frame : scene().frames()) {
        for (const Engine& e : scene().engines())
            e.draw(frame.words);
        for (const Engine& e : scene().engines()) {
            if (e.name == "today") {
                compare_exactly(frame.name, ours, e);
            } else if (&e != &ours) {
                compare_picture(frame.name, ours, e);
            }
            if (folder) {
                std::string file = benchmark_name(frame.name, e.name);
                file[file.find('/')] = '_';
                write_png(std::string(folder) + "/" + file + ".png", e);
            }
        }
    }
}

// Pixels the discs touch: the list draws white over black.
int covered_pixels(const Engine& ours) {
    ours.draw(scene().frames()[2].words);
    int covered = 0;
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x)
            covered += ours.pixel(x, y) != 0;
    }
    return covered;
}

void print_ratios(const std::map<std::string, double>& m) {
    const auto median = [&](const std::string& frame, const std::string& engine) {
        const auto it = m.find(benchmark_name(frame, engine));
        return it == m.end() ? -1.0 : it->second;
    };
    const double fill = median("fill", "frame_and_tags");
    for (const FrameList& frame : scene().frames()) {
        const double ours = median(frame.name, "ours");
        if (ours <= 0 || frame.name == "clear")
            continue;
        std::printf("%s: ours %.1f us", frame.name.c_str(), ours);
        for (const Engine& e : scene().engines()) {
            const double t = median(frame.name, e.name);
            if (&e != &scene().engines()[0] && t > 0)
                std::printf(", %s %.1f us: %s / ours = %.1f", e.name.c_str(), t, e.name.c_str(),
                            t / ours);
        }
        if (fill > 0)
            std::printf("; memory limit %.1f us: ours / fill = %.1f", fill, ours / fill);
        std::printf("\n");
    }
    if (fill <= 0 || median("discs", "ours") <= 0 || median("clear", "ours") <= 0)
        return;
    const int covered = covered_pixels(*scene().engine("ours"));
    const double fill_ns = fill * 1000 / PIXELS;
    std::printf("discs of radius %.1f: %d pixels covered; a fill %.3f ns a pixel",
                DISC_RADIUS_16THS / 16.0, covered, fill_ns);
    for (const Engine& e : scene().engines()) {
        const double discs = median("discs", e.name), clear = median("clear", e.name);
        if (discs <= 0 || clear <= 0)
            continue;
        const double ns = (discs - clear) * 1000 / covered;
        std::printf("; %s %.3f ns a covered pixel = %.1f x the fill's", e.name.c_str(), ns,
                    ns / fill_ns);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Every engine's runs interleave, so a machine whose speed drifts (a shared host) skews all
    // alike and the ratios stay fair; a flag given on the command line overrides this.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int args_count = int(args.size());
    benchmark::Initialize(&args_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(args_count, args.data()))
        return 1;
    if (!scene().agg_missing().empty())
        std::printf("AGG is not timed: %s\n", scene().agg_missing().c_str());
    if (!scene().engine("today"))
        std::printf("today's engine is not timed: configure with -DRENDER_BENCH_TODAY_SOURCE\n");
    register_benchmarks();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.medians);
    compare_pictures();
    benchmark::Shutdown();
    return 0;
}
