// Whole processes linked with libnovixemu.so (exit_probe.cpp), ended the ways a user ends them:
// the status the process exits with, what it printed, and the files it left.
//
// A signal ends every run the same way, whatever the program is doing: status 128 + the
// signal's number, the summary printed, every file complete (the GIF with its trailer, the trace
// and the touch script with their last lines whole, each PNG with its end chunk), nothing left
// under another name, within 3 s. A closed pipe is a write error of the output on it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bus_helpers.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Probe {
    pid_t pid = -1;
    int ready = -1;  // the probe's file descriptor 3: a byte once its program is in its mode
};

// Starts the probe in `mode` with `settings` (NAME=value) added to the environment, its stderr
// into `err` and its stdout into `out` (a file descriptor; -1: /dev/null). The child starts with
// every signal at its default action, whatever this test process has set; the pipes opened here
// are close-on-exec, so that the probe holds no end of them but the ones it is given.
Probe start_probe(const char* mode, const std::vector<std::string>& settings,
                  const std::string& err, int out = -1) {
    std::vector<std::string> environment = settings;
    // ThreadSanitizer pauses a second at exit by default: its own time, not the run's.
    if (const char* tsan = std::getenv("TSAN_OPTIONS"))
        environment.push_back(std::string("TSAN_OPTIONS=") + tsan + " atexit_sleep_ms=0");
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Probe probe;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return probe;
    probe.pid = fork();
    if (probe.pid == 0) {
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaction(s, &by_default, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(ready[1], 3);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err_fd, 2);
        dup2(out >= 0 ? out : open("/dev/null", O_WRONLY), 1);
        char* argv[] = {const_cast<char*>(NOVIXEMU_EXIT_PROBE), const_cast<char*>(mode), nullptr};
        execve(NOVIXEMU_EXIT_PROBE, argv, envp.data());
        _exit(127);
    }
    close(ready[1]);
    probe.ready = ready[0];
    return probe;
}

bool wait_ready(const Probe& probe) {
    char c = 0;
    return read(probe.ready, &c, 1) == 1;
}

// The exit status, 128 + the signal's number for a process a signal killed. A probe still
// running 20 s on is killed, and reported as -1.
int wait_end(Probe& probe) {
    const auto deadline = clock_type::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(probe.pid, &status, WNOHANG) == 0) {
        if (clock_type::now() > deadline) {
            kill(probe.pid, SIGKILL);
            waitpid(probe.pid, &status, 0);
            close(probe.ready);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(probe.ready);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In `mode`, and with `signal` once its program is ready; no files.
int run_probe(const char* mode, int signal = 0) {
    const std::string err = emulator_test::temp_path("novixemu_probe.err");
    Probe probe = start_probe(mode, {}, err);
    if (signal && wait_ready(probe))
        kill(probe.pid, signal);
    const int status = wait_end(probe);
    std::remove(err.c_str());
    return status;
}

TEST(Process, ExitsWithTheStatusMainReturns) {
    EXPECT_EQ(run_probe("frames"), 0);
    EXPECT_EQ(run_probe("fault"), 1);
    EXPECT_EQ(run_probe("forever", SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(run_probe("forever", SIGINT), 128 + SIGINT);
}

// What the program is doing when the signal comes, by the probe's mode.
struct Doing {
    const char* mode;
    const char* what;
};
const Doing DOING[] = {
    {"swapping", "a screen loop"},
    {"stuck-idle", "an idle callback that never returns"},
    {"spinning", "a program that computes without the bus"},
    {"forever", "a program that never swaps"},
};
struct Ending {
    int signal;
    const char* name;
};
const Ending ENDINGS[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

void PrintTo(const Doing& doing, std::ostream* out) {
    *out << doing.what;
}
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class SignalEndsTheRun : public testing::TestWithParam<std::tuple<Ending, Doing>> {};

TEST_P(SignalEndsTheRun, WithItsStatusItsSummaryAndWholeFilesWithinThreeSeconds) {
    const auto [ending, doing] = GetParam();
    const fs::path dir =
        emulator_test::temp_path(std::string("novixemu_signal_") + doing.mode + "_" + ending.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string err = dir.string() + ".err";
    Probe probe = start_probe(
        doing.mode,
        {"NOVIXEMU_SPEED=realtime", "NOVIXEMU_CAPTURE=" + dir.string(),
         "NOVIXEMU_CAPTURE_FRAMES=every:4", "NOVIXEMU_RECORD=" + (dir / "run.gif").string(),
         "NOVIXEMU_TRACE=" + (dir / "trace.txt").string(),
         "NOVIXEMU_TOUCH_RECORD=" + (dir / "touches.txt").string()},
        err);
    ASSERT_GT(probe.pid, 0);
    const bool ready = wait_ready(probe);
    const auto signalled = clock_type::now();
    kill(probe.pid, ending.signal);
    const int status = wait_end(probe);
    const double seconds = std::chrono::duration<double>(clock_type::now() - signalled).count();
    const std::string said = file_text(err);
    ASSERT_TRUE(ready) << said;
    std::printf("%s while %s: ended in %.3f s\n", ending.name, doing.what, seconds);

    EXPECT_EQ(status, 128 + ending.signal) << said;
    EXPECT_LT(seconds, 3.0) << said;
    EXPECT_EQ(count_of(said, "novixemu: headless run ended (interrupted): "), 1u) << said;
    EXPECT_NE(said.find("recording written"), std::string::npos) << said;
    EXPECT_NE(said.find("touches written"), std::string::npos) << said;

    const std::regex finished_name(R"(frame-\d{6}\.png|run\.gif|trace\.txt|touches\.txt)");
    const std::string png_end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(name, finished_name)) << "left behind: " << name;
        if (name.ends_with(".png")) {
            EXPECT_TRUE(file_text(entry.path()).ends_with(png_end)) << name << " is cut";
        }
    }
    const std::string gif = file_text(dir / "run.gif");
    EXPECT_TRUE(gif.starts_with("GIF89a") && gif.ends_with("\x3B")) << "the recording is cut";
    EXPECT_TRUE(file_text(dir / "trace.txt").ends_with("\n")) << "the trace's last line is cut";
    EXPECT_TRUE(file_text(dir / "touches.txt").ends_with(" end\n")) << "the touch script is cut";
    fs::remove_all(dir);
    std::remove(err.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, SignalEndsTheRun,
                         testing::Combine(testing::ValuesIn(ENDINGS), testing::ValuesIn(DOING)),
                         [](const testing::TestParamInfo<SignalEndsTheRun::ParamType>& param_info) {
                             std::string name = std::string(std::get<0>(param_info.param).name) +
                                                "_" + std::get<1>(param_info.param).mode;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A pipe closed under the trace (`NOVIXEMU_TRACE=/dev/stdout program | head -n 3`) is the
// trace's write error: one line, status 3, and the run is not killed by SIGPIPE.
TEST(Process, ATraceIntoAPipeThatClosesIsAWriteErrorWithStatusThree) {
    const std::string err = emulator_test::temp_path("novixemu_closed_pipe.err");
    int pipe_ends[2];
    // Close-on-exec: the probe must not hold the reading end itself.
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    Probe probe = start_probe("swapping", {"NOVIXEMU_TRACE=/dev/stdout", "NOVIXEMU_FRAMES=600"},
                              err, pipe_ends[1]);
    close(pipe_ends[1]);
    // head -n 3: three lines, then the reader goes away.
    std::string lines;
    char c;
    while (count_of(lines, "\n") < 3 && read(pipe_ends[0], &c, 1) == 1)
        lines += c;
    close(pipe_ends[0]);
    const int status = wait_end(probe);
    const std::string said = file_text(err);
    EXPECT_EQ(count_of(lines, "\n"), 3u);
    EXPECT_EQ(status, 3) << said;
    EXPECT_EQ(count_of(said, "cannot write the trace"), 1u) << said;
    EXPECT_NE(said.find("novixemu: cannot write the trace /dev/stdout: Broken pipe\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("headless run ended (frame limit reached)"), std::string::npos) << said;
    std::remove(err.c_str());
}

// SIGPIPE sent on its own ends nothing: the run goes on to its frame limit.
TEST(Process, ASigpipeDoesNotEndTheRun) {
    const std::string err = emulator_test::temp_path("novixemu_sigpipe.err");
    Probe probe = start_probe("swapping", {"NOVIXEMU_SPEED=realtime", "NOVIXEMU_FRAMES=40"}, err);
    ASSERT_TRUE(wait_ready(probe));
    kill(probe.pid, SIGPIPE);
    const int status = wait_end(probe);
    const std::string said = file_text(err);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("headless run ended (frame limit reached): 40 frames"), std::string::npos)
        << said;
    std::remove(err.c_str());
}

}  // namespace
