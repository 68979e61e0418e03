// The whole demo as a user meets it: the real gauges program on the real libnovixemu.so, headless,
// each run a separate process pinned to the CPUs in DEMO_BENCH_CPUS (default "0,1": the two-core
// machine the goals are set for). One table, one row per measure and library:
//
//   start_to_calibration_prompt  seconds from exec until the first calibration target is shown
//                                and tapped (fast speed; goal <= 1.06 s)
//   gauges_fast_fps              steady gauges frames/s in fast speed, no capture (>= 10,000):
//                                two runs of different frame limits, the difference
//   gauges_capture_all_fps       the same with every frame written as PNG (>= 600)
//   touch_to_photon_frames       frames from the one on screen when the press is made (the script's
//                                press frame is the next) to the first that shows it (<= 2),
//                                realtime: 2 is the least the program allows, as it builds each
//                                list while the one before waits for its frame
//   realtime_cpu_percent         CPU of the whole process over 20 s of realtime gauges, % of one
//                                core (<= 15), and one row per thread
//   realtime_fps                 frames/s of that run as its summary gives it (59.99)
//   realtime_late_frames         frames of that run the display handed over a quarter period or
//                                more late (0), and realtime_repeated_frames: frames a screen
//                                loop repeated because its next list came too late (0); both
//                                from the statistics line, -1 for a library without them
//   peak_memory_mib              the largest resident size of that run
//   window_*                     the same realtime gauges in a window (needs DISPLAY: an X server,
//                                Xvfb will do), 10 s of them after 8 s: peak_memory_mib (goal
//                                <= 40), gl_libraries (GL driver libraries mapped: libGL*, libEGL*,
//                                libLLVM*, */dri/*; goal 0), fps and late_frames of the whole run
//                                from its statistics line, cpu_percent of the process and of each
//                                thread (the front end's is the cost of presenting)
//
// Libraries: `now` is the one built beside this program; `spin` the same with NOVIXEMU_IDLE=spin
// (idle-loop detection off); `today` the library in the folder DEMO_BENCH_TODAY_LIB names, when
// set (an older build, swapped in with LD_LIBRARY_PATH), so the figures stand side by side.
// DEMO_BENCH_QUICK=1 skips the 20-second realtime runs and the window; DEMO_BENCH_WINDOW_ONLY=1
// measures only the window. A run that hangs is killed after two
// minutes and its measure reads -1.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

struct Library {
    std::string name;
    std::vector<std::string> environment;  // added to the child's
};

struct ThreadTimes {
    std::map<std::string, double> seconds;  // CPU seconds by thread name (numbered when repeated)
    double total() const {
        double t = 0;
        for (const auto& [name, s] : seconds)
            t += s;
        return t;
    }
};

struct ChildRun {
    int status = -1;
    double seconds = 0;  // exec to exit
    std::string output;  // stderr and stdout
    double peak_mib = 0;
    ThreadTimes window;  // CPU spent by each thread between the two samples
    uint64_t frames = 0;
    double summary_fps = 0;
    double late_frames = -1, repeated_frames = -1;  // from the statistics line, if it has them
    int gl_libraries = 0;    // GL driver libraries mapped when the threads were sampled last
    bool timed_out = false;  // killed after RUN_TIME_LIMIT_S: the run hung
};

// No run here takes a minute; one that does has hung (an older library can lose a scripted tap
// on two busy cores and wait for it forever) and is killed, and its measure reads -1.
constexpr double RUN_TIME_LIMIT_S = 120;

const char* cpus() {
    const char* c = std::getenv("DEMO_BENCH_CPUS");
    return c && *c ? c : "0,1";
}

void pin_to(const char* list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::string text(list);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t dash = part.find('-');
        int first = std::atoi(part.c_str());
        int last = dash == std::string::npos ? first : std::atoi(part.c_str() + dash + 1);
        for (int c = first; c <= last; ++c)
            CPU_SET(c, &set);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    sched_setaffinity(0, sizeof set, &set);
}

// Each thread's user + system time from /proc; repeated names get #2, #3 in thread id order.
ThreadTimes thread_times(pid_t pid) {
    ThreadTimes t;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::vector<int> tids;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                tids.push_back(std::atoi(e->d_name));
        }
        closedir(d);
    }
    std::sort(tids.begin(), tids.end());
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (int tid : tids) {
        std::ifstream stat(dir + "/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::string name = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        // Fields after the name: state is field 3; utime and stime are fields 14 and 15.
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < line.size()) {
            size_t end = line.find(' ', at);
            fields.push_back(line.substr(at, end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        if (fields.size() < 13)
            continue;
        double s = (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
        std::string key = name;
        for (int n = 2; t.seconds.count(key); ++n)
            key = name + "#" + std::to_string(n);
        t.seconds[key] = s;
    }
    return t;
}

// The GL driver's libraries a process has mapped, each file once.
int gl_libraries_mapped(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash), name = path.substr(path.rfind('/') + 1);
        const bool gl = name.rfind("libGL", 0) == 0 || name.rfind("libEGL", 0) == 0 ||
                        name.rfind("libLLVM", 0) == 0 || path.find("/dri/") != std::string::npos;
        if (gl && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    }
    return int(found.size());
}

// Runs the gauges program; with window_end > 0 it samples the threads' CPU times at window_start
// and window_end seconds and then ends the run with SIGTERM.
ChildRun run_demo(const Library& library, std::vector<std::string> settings,
                  double window_start = 0, double window_end = 0) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    settings.insert(settings.end(), library.environment.begin(), library.environment.end());
    const auto started = clock_type::now();
    pid_t pid = fork();
    if (pid == 0) {
        pin_to(cpus());
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        for (const std::string& s : settings)
            putenv(strdup(s.c_str()));
        execl(GAUGES_PATH, GAUGES_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    ChildRun run;
    ThreadTimes first;
    bool sampled_first = false, ended = false;
    auto elapsed = [&] {
        return std::chrono::duration<double>(clock_type::now() - started).count();
    };
    for (;;) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        poll(&p, 1, 10);
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            run.output.append(buffer, size_t(n));
        if (n == 0)
            break;
        if (window_end > 0 && !sampled_first && elapsed() >= window_start) {
            first = thread_times(pid);
            sampled_first = true;
        }
        if (window_end > 0 && !ended && elapsed() >= window_end) {
            ThreadTimes last = thread_times(pid);
            run.gl_libraries = gl_libraries_mapped(pid);
            for (const auto& [name, s] : last.seconds)
                run.window.seconds[name] = s - first.seconds[name];
            kill(pid, SIGTERM);
            ended = true;
        }
        if (!run.timed_out && elapsed() >= RUN_TIME_LIMIT_S) {
            kill(pid, SIGKILL);
            run.timed_out = true;
        }
    }
    close(pipe_fds[0]);
    int raw = 0;
    rusage usage{};
    wait4(pid, &raw, 0, &usage);
    run.seconds = elapsed();
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.peak_mib = double(usage.ru_maxrss) / 1024.0;
    // "novixemu: headless run ended (...): N frames in T s (F frames/s), ..."
    size_t at = run.output.find("run ended (");
    if (at != std::string::npos) {
        at = run.output.find("): ", at);
        unsigned long long frames = 0;
        double seconds = 0, fps = 0;
        if (std::sscanf(run.output.c_str() + at + 3, "%llu frames in %lf s (%lf", &frames, &seconds,
                        &fps) == 3) {
            run.frames = frames;
            run.summary_fps = fps;
        }
    }
    unsigned long long late = 0, repeated = 0;
    at = run.output.find(", late frames ");
    if (at != std::string::npos &&
        std::sscanf(run.output.c_str() + at, ", late frames %llu, repeated frames %llu", &late,
                    &repeated) == 2) {
        run.late_frames = double(late);
        run.repeated_frames = double(repeated);
    }
    return run;
}

fs::path bench_folder() {
    fs::path dir = fs::temp_directory_path() / ("demo-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string write_script(const std::string& name, const std::string& text) {
    const fs::path path = bench_folder() / name;
    std::ofstream(path) << text;
    return path.string();
}

// Calibration, then the title's play button pressed and released; the gauges follow.
std::string gauges_script(const std::string& tail) {
    return "0 tap-target\n0 tap-target\n0 tap-target\n200 press 240 212\n212 release\n" + tail;
}

const char* HEADLESS = "NOVIXEMU_FRONTEND=headless";

double start_to_prompt(const Library& lib) {
    const std::string script = write_script("prompt.txt", "0 tap-target\n0 end\n");
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        ChildRun r = run_demo(lib, {HEADLESS, "NOVIXEMU_TOUCH=" + script});
        if (r.timed_out)
            return -1;
        best = std::min(best, r.seconds);
    }
    return best;
}

// Frames per second between two frame limits of otherwise equal runs, the median of three pairs.
double steady_fps(const Library& lib, const std::vector<std::string>& extra, uint64_t from,
                  uint64_t to, const fs::path& capture) {
    const std::string script = write_script("gauges.txt", gauges_script("100000000 end\n"));
    std::vector<double> rates;
    for (int i = 0; i < 3; ++i) {
        double t[2];
        const uint64_t limits[2] = {from, to};
        for (int k = 0; k < 2; ++k) {
            if (!capture.empty()) {
                fs::remove_all(capture);
                fs::create_directories(capture);
            }
            std::vector<std::string> s = {HEADLESS, "NOVIXEMU_TOUCH=" + script,
                                          "NOVIXEMU_FRAMES=" + std::to_string(limits[k])};
            s.insert(s.end(), extra.begin(), extra.end());
            ChildRun r = run_demo(lib, s);
            if (r.timed_out)
                return -1;
            t[k] = r.seconds;
        }
        rates.push_back(double(to - from) / (t[1] - t[0]));
    }
    if (!capture.empty())
        fs::remove_all(capture);
    std::sort(rates.begin(), rates.end());
    return rates[1];
}

// The colour of every pixel of the left gauge's dial, where only the touch moves the needle.
std::vector<uint8_t> left_dial(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    std::vector<uint8_t> dial;
    for (uint32_t y = 10; y < 130; ++y)
        dial.insert(dial.end(), rgb.begin() + (y * 480 + 10) * 3,
                    rgb.begin() + (y * 480 + 230) * 3);
    return dial;
}

double touch_to_photon(const Library& lib) {
    constexpr uint64_t PRESS = 400, END = 440;
    const std::string script = write_script(
        "photon.txt",
        gauges_script(std::to_string(PRESS) + " press 60 136\n" + std::to_string(END) + " end\n"));
    const fs::path capture = bench_folder() / "photon";
    fs::remove_all(capture);
    ChildRun r =
        run_demo(lib, {HEADLESS, "NOVIXEMU_SPEED=realtime", "NOVIXEMU_TOUCH=" + script,
                       "NOVIXEMU_CAPTURE=" + capture.string(), "NOVIXEMU_CAPTURE_FRAMES=all"});
    if (r.timed_out || r.frames < END) {
        fs::remove_all(capture);
        return -1;
    }
    // The taps move every later line by the frames they took; the run ends at END + that delay.
    const uint64_t delay = r.frames - END;
    const uint64_t first_touched = PRESS + delay;
    auto name = [&](uint64_t n) {
        char text[32];
        std::snprintf(text, sizeof text, "frame-%06llu.png", static_cast<unsigned long long>(n));
        return capture / text;
    };
    const std::vector<uint8_t> before = left_dial(name(first_touched - 1));
    double latency = -1;
    for (uint64_t n = first_touched; n <= r.frames && !before.empty(); ++n) {
        if (left_dial(name(n)) != before) {
            latency = double(n - first_touched + 1);
            break;
        }
    }
    fs::remove_all(capture);
    return latency;
}

struct Row {
    std::string measure;
    std::string library;
    double value;
    double goal;
    std::string unit;
};
std::vector<Row> rows;

void report(benchmark::State& state, const Row& row) {
    for (auto _ : state)
        state.SetIterationTime(1e-3);
    state.counters["value"] = row.value;
    if (row.goal > 0)
        state.counters["goal"] = row.goal;
    state.SetLabel(row.unit);
}

// The realtime gauges in a window, on the display DISPLAY names.
void measure_window(const std::vector<Library>& libraries) {
    if (const char* display = std::getenv("DISPLAY"); !display || !*display) {
        std::fprintf(stderr, "demo bench: no DISPLAY, so no window figures (try xvfb-run)\n");
        return;
    }
    const std::string script = write_script("gauges.txt", gauges_script("100000000 end\n"));
    for (const Library& lib : libraries) {
        if (lib.name == "spin")
            continue;
        ChildRun r = run_demo(lib,
                              {"NOVIXEMU_FRONTEND=window", "NOVIXEMU_SPEED=realtime",
                               "NOVIXEMU_STATS=1", "NOVIXEMU_TOUCH=" + script},
                              8.0, 18.0);
        rows.push_back({"window_peak_memory_mib", lib.name, r.peak_mib, 40, "MiB"});
        rows.push_back({"window_gl_libraries", lib.name, double(r.gl_libraries), 0,
                        "GL driver libraries mapped"});
        rows.push_back({"window_fps", lib.name, r.summary_fps, 59.99, "frames/s, whole run"});
        rows.push_back({"window_late_frames", lib.name, r.late_frames, 0, "frames, whole run"});
        rows.push_back({"window_cpu_percent", lib.name, 100.0 * r.window.total() / 10.0, 0,
                        "% of a core, whole process"});
        for (const auto& [thread, s] : r.window.seconds) {
            rows.push_back(
                {"window_cpu_percent/" + thread, lib.name, 100.0 * s / 10.0, 0, "% of a core"});
        }
    }
}

void measure(const std::vector<Library>& libraries) {
    const bool quick = std::getenv("DEMO_BENCH_QUICK") != nullptr;
    if (std::getenv("DEMO_BENCH_WINDOW_ONLY")) {
        measure_window(libraries);
        return;
    }
    for (const Library& lib : libraries) {
        if (lib.name != "spin")
            rows.push_back(
                {"start_to_calibration_prompt", lib.name, start_to_prompt(lib), 1.06, "s"});
    }
    for (const Library& lib : libraries)
        rows.push_back(
            {"gauges_fast_fps", lib.name, steady_fps(lib, {}, 2000, 12000, {}), 10000, "frames/s"});
    const fs::path capture = bench_folder() / "capture";
    for (const Library& lib : libraries) {
        if (lib.name != "spin") {
            rows.push_back(
                {"gauges_capture_all_fps", lib.name,
                 steady_fps(lib,
                            {"NOVIXEMU_CAPTURE=" + capture.string(), "NOVIXEMU_CAPTURE_FRAMES=all"},
                            1000, 4000, capture),
                 600, "frames/s"});
        }
    }
    for (const Library& lib : libraries) {
        if (lib.name != "spin")
            rows.push_back({"touch_to_photon_frames", lib.name, touch_to_photon(lib), 2, "frames"});
    }
    if (quick)
        return;
    const std::string script = write_script("gauges.txt", gauges_script("100000000 end\n"));
    for (const Library& lib : libraries) {
        // The gauges show from about 6 s on; 20 s of them are measured.
        ChildRun r = run_demo(
            lib, {HEADLESS, "NOVIXEMU_SPEED=realtime", "NOVIXEMU_TOUCH=" + script}, 8.0, 28.0);
        rows.push_back({"realtime_cpu_percent", lib.name, 100.0 * r.window.total() / 20.0, 15,
                        "% of a core, whole process"});
        for (const auto& [thread, s] : r.window.seconds) {
            rows.push_back(
                {"realtime_cpu_percent/" + thread, lib.name, 100.0 * s / 20.0, 0, "% of a core"});
        }
        rows.push_back({"realtime_fps", lib.name, r.summary_fps, 59.99, "frames/s, whole run"});
        rows.push_back({"realtime_late_frames", lib.name, r.late_frames, 0, "frames, whole run"});
        rows.push_back(
            {"realtime_repeated_frames", lib.name, r.repeated_frames, 0, "frames, whole run"});
        rows.push_back({"peak_memory_mib", lib.name, r.peak_mib, 0, "MiB"});
    }
    measure_window(libraries);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Library> libraries = {{"now", {}}, {"spin", {"NOVIXEMU_IDLE=spin"}}};
    if (const char* today = std::getenv("DEMO_BENCH_TODAY_LIB"); today && *today)
        libraries.push_back({"today", {std::string("LD_LIBRARY_PATH=") + today}});
    measure(libraries);
    fs::remove_all(bench_folder());
    for (const Row& row : rows) {
        benchmark::RegisterBenchmark((row.measure + "/" + row.library).c_str(),
                                     [row](benchmark::State& s) { report(s, row); })
            ->Iterations(1)
            ->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
