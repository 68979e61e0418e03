// The demo in its window under X, touched through xdotool as a person touches it, its touches
// recorded (NOVIXEMU_TOUCH_RECORD) and played back: headless at fast speed, headless in realtime,
// pinned to two CPUs that two other processes keep busy, and (with the other targets' tests,
// label cross_target) under Wine with the 64-bit Windows build. A quick person taps each target the
// moment it shows, which is what touches timed by frame numbers got wrong: the demo's one-second
// pause at start-up lasts as many frames as the clock gives, 55 to 61 in our runs (51 to 53
// under Wine).
//
// Each replay must give the panel the session's touches (its own recording is the session's,
// line for line, but for the frame numbers in the comments) and show the same pictures in the
// same order: every frame of each run is captured, and a picture shown for several frames in a
// row counts once, since a frame the program was too slow for, or a pause, lasts a frame more or
// less from run to run. How many frames each picture lasted is compared too and printed: with
// the demo the start-up pause differs, and on busy CPUs now and then the pressed play button by
// a frame, while the program loads the gauges' font (emulator/README.md, "Recording").
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "targets.h"
#include "xdotool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::xdotool;

std::string file_text(const fs::path& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

std::string frame_file(const fs::path& dir, uint64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return (dir / name).string();
}

// One picture of a run and the frames in a row that showed it.
struct Stretch {
    size_t picture;  // a hash of its pixels
    uint64_t first_frame, frames;
};

// A run's captured frames (frame-000001.png on, every frame) as pictures and their stretches.
std::vector<Stretch> stretches(const fs::path& dir) {
    std::vector<Stretch> out;
    for (uint64_t n = 1; fs::exists(frame_file(dir, n)); ++n) {
        const cross_target::Picture p = cross_target::read_png(frame_file(dir, n));
        const size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(p.rgb.data()), p.rgb.size()));
        if (!out.empty() && out.back().picture == hash)
            ++out.back().frames;
        else
            out.push_back({hash, n, 1});
    }
    return out;
}

// "" when both runs show the same pictures in the same order; else where they part.
std::string same_pictures(const std::vector<Stretch>& session, const std::vector<Stretch>& replay) {
    for (size_t i = 0; i < session.size() && i < replay.size(); ++i) {
        if (session[i].picture != replay[i].picture) {
            return "picture " + std::to_string(i + 1) + " differs: the session's frame " +
                   std::to_string(session[i].first_frame) + ", the replay's frame " +
                   std::to_string(replay[i].first_frame);
        }
    }
    if (session.size() != replay.size()) {
        return "the session showed " + std::to_string(session.size()) + " pictures, the replay " +
               std::to_string(replay.size());
    }
    return {};
}

// The stretches of the same picture that lasted other numbers of frames.
std::string other_lengths(const std::vector<Stretch>& session, const std::vector<Stretch>& replay) {
    std::string out;
    for (size_t i = 0; i < session.size() && i < replay.size(); ++i) {
        if (session[i].frames != replay[i].frames) {
            out += " [frame " + std::to_string(session[i].first_frame) + ": " +
                   std::to_string(session[i].frames) + " frames, the replay's " +
                   std::to_string(replay[i].first_frame) + ": " + std::to_string(replay[i].frames) +
                   "]";
        }
    }
    return out.empty() ? " none" : out;
}

// The stretches after the start-up pause whose lengths differ by more than the frame a computing
// program may leave a picture on the panel for.
std::string lengths_off_by_more_than_a_frame(const std::vector<Stretch>& session,
                                             const std::vector<Stretch>& replay) {
    std::string out;
    for (size_t i = 1; i < session.size() && i < replay.size(); ++i) {
        if (session[i].frames > replay[i].frames + 1 || replay[i].frames > session[i].frames + 1) {
            out += " [picture " + std::to_string(i + 1) + ": " + std::to_string(session[i].frames) +
                   " frames, the replay's " + std::to_string(replay[i].frames) + "]";
        }
    }
    return out;
}

// A recorded script's lines without their comments (the frame numbers of the run).
std::vector<std::string> touch_lines(const fs::path& script) {
    std::vector<std::string> out;
    std::istringstream text(file_text(script));
    std::string line;
    while (std::getline(text, line)) {
        line = line.substr(0, line.find('#'));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// The panel's pixel (x, y) in the latest captured frame, once `ready` holds for it.
struct Screen {
    fs::path frames;
    uint64_t latest = 0;

    // Waits at most 20 s; false if the frames never showed it.
    bool wait_for(const std::function<bool(const cross_target::Picture&)>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (fs::exists(frame_file(frames, latest + 1)))
                ++latest;
            if (latest > 0) {
                const cross_target::Picture p = cross_target::read_png(frame_file(frames, latest));
                if (p.width == 480 && ready(p))
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

bool pixel_is(const cross_target::Picture& p, int x, int y, uint32_t rgb) {
    const uint8_t* at = &p.rgb[3 * (size_t(y) * p.width + size_t(x))];
    return (uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2]) == rgb;
}

// A calibration target not yet pressed is drawn red at its centre; pressed, it turns green.
bool target_shows(const cross_target::Picture& p, int x, int y) {
    const uint8_t* at = &p.rgb[3 * (size_t(y) * p.width + size_t(x))];
    return at[0] > 200 && at[1] < 100;
}

struct Pace {
    const char* name;
    std::chrono::milliseconds react;  // from a screen showing to the finger going down
    std::chrono::milliseconds hold;   // a tap
    std::chrono::milliseconds step;   // between the moves of a drag
};

void PrintTo(const Pace& pace, std::ostream* out) {
    *out << pace.name;
}

constexpr Pace QUICK{"quick", 40ms, 80ms, 20ms};
constexpr Pace HUMAN{"human", 700ms, 300ms, 50ms};

// What a person does with the demo, at `pace`, in the window `id` at scale 2: taps the three
// targets, the play button, then drags across the X Position gauge and ends the run.
std::string play_the_demo(const std::string& id, Screen& screen, const Pace& pace) {
    auto at = [&](int x, int y) {
        return "mousemove --window " + id + " " + std::to_string(2 * x + 1) + " " +
               std::to_string(2 * y + 1);
    };
    auto tap = [&](int x, int y) {
        std::this_thread::sleep_for(pace.react);
        xdotool(at(x, y) + " mousedown 1");
        std::this_thread::sleep_for(pace.hold);
        xdotool("mouseup 1");
    };
    const int targets[3][2] = {{48, 34}, {432, 34}, {48, 238}};
    for (const auto& t : targets) {
        if (!screen.wait_for([&](const auto& p) { return target_shows(p, t[0], t[1]); }))
            return "no target at (" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ")";
        tap(t[0], t[1]);
    }
    if (!screen.wait_for([](const auto& p) { return pixel_is(p, 232, 212, 0xFFFFFF); }))
        return "no title screen";
    tap(240, 212);
    if (!screen.wait_for([](const auto& p) { return pixel_is(p, 2, 2, 0x373737); }))
        return "no gauges";
    std::this_thread::sleep_for(pace.react);
    xdotool(at(24, 136) + " mousedown 1");
    for (int x = 32; x <= 456; x += 8) {
        std::this_thread::sleep_for(pace.step);
        xdotool(at(x, 136));
    }
    std::this_thread::sleep_for(pace.react);
    xdotool("mouseup 1");
    std::this_thread::sleep_for(500ms);
    xdotool("windowfocus --sync " + id + " key Escape");
    return {};
}

// The first two CPUs this process may use, as taskset takes them.
std::string first_two_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::string cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return "0,1";
    for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            cpus += (found++ ? "," : "") + std::to_string(cpu);
        }
    }
    return cpus;
}

// Two processes that keep `cpus` busy while this lives.
class BusyCpus {
  public:
    BusyCpus(const std::string& cpus, const fs::path& flag) : flag_(flag) {
        std::ofstream(flag_) << "busy\n";
        for (int i = 0; i < 2; ++i) {
            spinners_.emplace_back([cpus, this] {
                test_support::run_child("/usr/bin/taskset", {},
                                        {"-c", cpus, "/bin/sh", "-c",
                                         "while [ -e '" + flag_.string() + "' ]; do :; done"});
            });
        }
    }
    ~BusyCpus() {
        fs::remove(flag_);
        for (std::thread& t : spinners_)
            t.join();
    }

  private:
    fs::path flag_;
    std::vector<std::thread> spinners_;
};

struct Replay {
    std::string name;
    std::vector<std::string> settings;  // beyond the script, the capture and the recording
    std::string wrapper;                // a program the demo runs under: taskset, Wine
    std::vector<std::string> wrapper_arguments;
    const cross_target::Target* target = &cross_target::NATIVE;
};

struct RecordedSessions : ::testing::TestWithParam<Pace> {
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (std::system("xdotool version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        dir = fs::path(::testing::TempDir()) /
              ("recorded_sessions_" + std::to_string(test_support::process_id()) + "_" +
               GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (keep_session_)
            std::printf("the session is kept in %s\n", dir.string().c_str());
        else
            fs::remove_all(dir);
    }

    bool record(std::vector<Stretch>& session);

    // The person's session in the window; false with the reason in `why`.
    bool record_session(std::string& why) {
        const fs::path frames = dir / "session";
        test_support::ProcessResult window;
        std::thread run([&] {
            window = test_support::run_child(
                GAUGES_PATH, {"NOVIXEMU_FRONTEND=window", "NOVIXEMU_SCALE=2",
                              "NOVIXEMU_CAPTURE=" + frames.string(), "NOVIXEMU_CAPTURE_FRAMES=all",
                              "NOVIXEMU_TOUCH_RECORD=" + (dir / "session.txt").string(),
                              // A safety net: a session whose person never got through ends.
                              "NOVIXEMU_FRAMES=6000"});
        });
        std::string id = xdotool("search --sync --onlyvisible --name '^Veltra panel'");
        id = id.substr(0, id.find('\n'));
        Screen screen{frames};
        why = id.empty() ? "the window never showed" : play_the_demo(id, screen, GetParam());
        if (!why.empty() && !id.empty())
            xdotool("windowfocus --sync " + id + " key Escape");
        run.join();
        if (why.empty() && window.status != 0)
            why = "the window's run ended with status " + std::to_string(window.status) + ": " +
                  window.output;
        return why.empty();
    }

    // Plays the session's touches as `replay` says and compares what it showed.
    void expect_same_screens(const Replay& replay, const std::vector<Stretch>& session) {
        SCOPED_TRACE(replay.name);
        const fs::path out = dir / "replay";
        fs::remove_all(out);
        fs::create_directories(out);
        const cross_target::Target& target = *replay.target;
        std::vector<std::string> settings = {
            "NOVIXEMU_FRONTEND=headless",
            "NOVIXEMU_STATS=0",
            "NOVIXEMU_FRAMES=6000",
            "NOVIXEMU_TOUCH=" + cross_target::folder_for(target, dir / "session.txt"),
            "NOVIXEMU_CAPTURE=" + cross_target::folder_for(target, out / "frames"),
            "NOVIXEMU_CAPTURE_FRAMES=all",
            "NOVIXEMU_TOUCH_RECORD=" + cross_target::folder_for(target, out / "touches.txt")};
        settings.insert(settings.end(), replay.settings.begin(), replay.settings.end());
        std::vector<std::string> arguments = replay.wrapper_arguments;
        arguments.push_back(target.gauges);
        const test_support::ProcessResult result =
            replay.wrapper.empty() ? test_support::run_child(target.gauges, settings)
                                   : test_support::run_child(replay.wrapper, settings, arguments);
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("end of the touch input"), std::string::npos) << result.output;
        EXPECT_EQ(touch_lines(out / "touches.txt"), touch_lines(dir / "session.txt"))
            << "the panel was given other touches";
        const std::vector<Stretch> replayed = stretches(out / "frames");
        const std::string parted = same_pictures(session, replayed);
        EXPECT_EQ(parted, "");
        EXPECT_EQ(lengths_off_by_more_than_a_frame(session, replayed), "");
        std::printf("%s, %s: %zu pictures; stretches of other lengths:%s\n", GetParam().name,
                    replay.name.c_str(), replayed.size(), other_lengths(session, replayed).c_str());
        if (!parted.empty()) {
            // Both runs' frames and scripts stay, to be looked at.
            const fs::path kept = dir.string() + "_" + std::to_string(++kept_);
            fs::rename(out, kept);
            fs::copy(dir / "session.txt", kept / "session.txt");
            std::printf("kept in %s\n", kept.string().c_str());
            keep_session_ = true;
        }
        fs::remove_all(out);
    }

    fs::path dir;
    int kept_ = 0;
    bool keep_session_ = false;
};

// A session recorded in the window: its script and what it showed; false if it could not be.
bool RecordedSessions::record(std::vector<Stretch>& session) {
    std::string why;
    EXPECT_TRUE(record_session(why)) << why;
    if (!why.empty())
        return false;
    const std::string script = file_text(dir / "session.txt");
    EXPECT_NE(script.find(" press 48 34 "), std::string::npos) << script;
    EXPECT_NE(script.find(" press 240 212 "), std::string::npos) << script;
    session = stretches(dir / "session");
    EXPECT_GT(session.size(), 100u) << "the session's frames were not captured";
    return !::testing::Test::HasFailure();
}

TEST_P(RecordedSessions, ReplayHeadlessFastRealtimeAndOnBusyCpusToTheSameScreens) {
    std::vector<Stretch> session;
    ASSERT_TRUE(record(session));
    std::vector<Replay> replays;
    for (int i = 1; i <= FAST_REPLAYS; ++i)
        replays.push_back({"headless fast, run " + std::to_string(i), {}, "", {}});
    replays.push_back({"headless realtime", {"NOVIXEMU_SPEED=realtime"}, "", {}});
    const std::string cpus = first_two_cpus();
    for (int i = 1; i <= BUSY_REPLAYS; ++i) {
        replays.push_back({"on CPUs " + cpus + " kept busy, run " + std::to_string(i),
                           {},
                           "/usr/bin/taskset",
                           {"-c", cpus}});
    }
    for (const Replay& replay : replays) {
        if (replay.wrapper == "/usr/bin/taskset") {
            BusyCpus busy(cpus, dir / "busy");
            expect_same_screens(replay, session);
        } else {
            expect_same_screens(replay, session);
        }
    }
}

// Under Wine the pause at start-up lasts 51 to 53 frames, where Linux gives it about 58.
TEST_P(RecordedSessions, ReplayUnderWineToTheSameScreens) {
    const cross_target::Target& windows = cross_target::OTHER_TARGETS[1];
    if (!cross_target::built(windows))
        GTEST_SKIP() << windows.gauges << " is not built";
    std::vector<Stretch> session;
    ASSERT_TRUE(record(session));
    expect_same_screens({"under Wine, " + std::string(windows.name), {}, WINE_RUN, {}, &windows},
                        session);
}

INSTANTIATE_TEST_SUITE_P(Paces, RecordedSessions, ::testing::Values(QUICK, HUMAN),
                         [](const ::testing::TestParamInfo<Pace>& pace) {
                             return std::string(pace.param.name);
                         });

}  // namespace
