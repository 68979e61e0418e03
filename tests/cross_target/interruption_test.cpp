// Ctrl+C or closing the console in the middle of a headless run, delivered as each system
// delivers it, ends the run as SIGINT or SIGTERM do natively: status 130 or 143, the summary
// printed, and only whole files left behind.
//
// - Natively (and on 32-bit Linux): SIGINT to the program.
// - Under Wine, from a terminal: SIGINT to the Wine process, which Wine turns into CTRL_C_EVENT
//   for a console program.
// - Under Wine, from the console: console_event.exe starts the program in its console and sends
//   CTRL_C_EVENT to the console's processes with GenerateConsoleCtrlEvent, as the key does on
//   Windows. Wine gives a program started from a terminal a console only on a terminal, so this
//   case runs on a pseudo-terminal of its own.
// - The console closed: Wine's own console ends its programs at once, without the
//   CTRL_CLOSE_EVENT that Windows sends first, so console_event.exe delivers the event as a
//   Windows console does, on a thread it starts in the program at the system's CtrlRoutine; the
//   program must end by itself, with its own status, within 3 s (Windows ends it at 5 s).
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "environment.h"
#include "targets.h"

namespace {

namespace fs = std::filesystem;
using namespace cross_target;
using std::chrono::steady_clock;

constexpr int ENDED_BY_CTRL_C = 130;
constexpr int ENDED_BY_CLOSE = 143;  // as by SIGTERM
// The run is interrupted while the autopilot drives the screens, two seconds in.
constexpr const char* READY_FRAME = "frame-000120.png";
// Far more than a run takes: a run that missed the key would end by itself at its script's end.
constexpr auto RUN_TIMEOUT = std::chrono::seconds(120);

enum class Delivery { signal, console_ctrl_c, console_close };

struct Case {
    const char* name;
    const Target* target;
    Delivery delivery;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case CASES[] = {
    {"native", &NATIVE, Delivery::signal},
    {"linux_i386", &OTHER_TARGETS[0], Delivery::signal},
    {"windows_x86_64_signal_to_wine", &OTHER_TARGETS[1], Delivery::signal},
    {"windows_x86_64_console_key", &OTHER_TARGETS[1], Delivery::console_ctrl_c},
    {"windows_x86_64_console_closed", &OTHER_TARGETS[1], Delivery::console_close},
    {"windows_i686_signal_to_wine", &OTHER_TARGETS[2], Delivery::signal},
    {"windows_i686_console_key", &OTHER_TARGETS[2], Delivery::console_ctrl_c},
    {"windows_i686_console_closed", &OTHER_TARGETS[2], Delivery::console_close},
};

struct DemoRun {
    pid_t session = -1;       // the child leads a session of its own, with everything it starts
    int terminal = -1;        // the pseudo-terminal's master side, or -1
    fs::path folder;          // the run's captures, recording and trace
    fs::path output;          // the program's standard output and standard error
    std::string on_terminal;  // what was written on the pseudo-terminal (the helper's errors)
};

// Under Wine the program is a process of its own in the child's session, the one whose name is
// the program's path: Windows' for a 64-bit program, the Linux path for a 32-bit one (the shell
// script and Wine's launcher have it only as an argument).
pid_t program_process(pid_t session, const Target& target) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat_file(entry.path() / "stat"), command_file(entry.path() / "cmdline");
        std::string stat((std::istreambuf_iterator<char>(stat_file)), {});
        std::string command((std::istreambuf_iterator<char>(command_file)), {});
        // After the name in parentheses: state, parent, process group, session.
        size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos)
            continue;
        char state;
        int parent, group, process_session;
        if (std::sscanf(stat.c_str() + after_name + 1, " %c %d %d %d", &state, &parent, &group,
                        &process_session) == 4 &&
            process_session == session &&
            (command.c_str() == target.gauges ||
             command.c_str() == folder_for(target, target.gauges)))
            return std::stoi(pid);
    }
    return -1;
}

void exec_child(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The demo with the autopilot in real time, capturing every 30th frame, recording and tracing.
DemoRun start(const Case& c) {
    DemoRun run;
    // Suites of other build folders may run the same case at once.
    run.folder = fs::path(testing::TempDir()) / ("cross_target_ctrl_c_" + std::string(c.name) +
                                                 "-" + std::to_string(test_support::process_id()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    run.output = run.folder.string() + ".out";
    const Target& target = *c.target;
    const std::string folder = folder_for(target, run.folder);
    const std::string separator = target.under_wine ? "\\" : "/";
    const std::vector<std::string> settings{"NOVIXEMU_FRONTEND=headless",
                                            "NOVIXEMU_SPEED=realtime",
                                            "NOVIXEMU_TOUCH=auto",
                                            "NOVIXEMU_CAPTURE=" + folder,
                                            "NOVIXEMU_CAPTURE_FRAMES=every:30",
                                            "NOVIXEMU_RECORD=" + folder + separator + "run.gif",
                                            "NOVIXEMU_TRACE=" + folder + separator + "trace.txt"};

    std::vector<std::string> arguments{target.gauges};
    if (c.delivery != Delivery::signal) {
        const fs::path helper = fs::path(target.gauges).parent_path() / "console_event.exe";
        const char* event = c.delivery == Delivery::console_close ? "close" : "ctrl-c";
        arguments = {helper.string(), event, folder + separator + READY_FRAME,
                     folder_for(target, run.output), folder_for(target, target.gauges)};
        run.terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (run.terminal < 0 || grantpt(run.terminal) != 0 || unlockpt(run.terminal) != 0)
            return run;
    }
    if (target.under_wine)
        arguments.insert(arguments.begin(), WINE_RUN);

    run.session = fork();
    if (run.session == 0) {
        setsid();
        int in, out;
        if (run.terminal >= 0) {
            // Opened by a session leader without one, it becomes the controlling terminal.
            in = out = open(ptsname(run.terminal), O_RDWR);
        } else {
            in = open("/dev/null", O_RDONLY);
            out = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (const std::string& s : settings) {
            const size_t equals = s.find('=');
            test_support::set_environment(s.substr(0, equals).c_str(), s.c_str() + equals + 1);
        }
        exec_child(arguments);
    }
    return run;
}

// Reads what the console writes on the terminal, so that it never blocks on a full one.
void drain(DemoRun& run) {
    if (run.terminal < 0)
        return;
    char buffer[4096];
    pollfd readable{run.terminal, POLLIN, 0};
    ssize_t n;
    while (poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN) &&
           (n = read(run.terminal, buffer, sizeof buffer)) > 0)
        run.on_terminal.append(buffer, size_t(n));
}

// Waits for the child; status -1 when it did not end in time (then it is ended).
int wait_for_end(DemoRun& run, steady_clock::time_point deadline) {
    int status = 0;
    while (waitpid(run.session, &status, WNOHANG) == 0) {
        if (steady_clock::now() > deadline) {
            kill(-run.session, SIGKILL);
            waitpid(run.session, &status, 0);
            return -1;
        }
        drain(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Without collecting its status, which wait_for_end reports.
bool has_ended(const DemoRun& run) {
    siginfo_t child{};
    return waitid(P_PID, run.session, &child, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           child.si_pid != 0;
}

// Presses Ctrl+C (for a signal delivery) once the run has written its ready frame.
bool interrupt_when_ready(const Case& c, DemoRun& run, steady_clock::time_point deadline) {
    while (!fs::exists(run.folder / READY_FRAME)) {
        if (steady_clock::now() > deadline || has_ended(run))
            return false;
        drain(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (c.delivery != Delivery::signal)
        return true;  // the helper delivers the event itself
    pid_t program = run.session;
    if (c.target->under_wine)
        program = program_process(run.session, *c.target);
    return program > 0 && kill(program, SIGINT) == 0;
}

class Interruption : public testing::TestWithParam<Case> {};

TEST_P(Interruption, EndsTheRunWithItsStatusItsSummaryAndOnlyWholeFiles) {
    const Case& c = GetParam();
    if (!built(*c.target))
        GTEST_SKIP() << c.target->name << " is not built: " << c.target->gauges;
    const auto deadline = steady_clock::now() + RUN_TIMEOUT;
    DemoRun run = start(c);
    ASSERT_GT(run.session, 0) << "could not start " << c.target->gauges;
    const bool pressed = interrupt_when_ready(c, run, deadline);
    const int status = wait_for_end(run, deadline);
    if (run.terminal >= 0)
        close(run.terminal);
    const std::string output = file_bytes(run.output) + run.on_terminal;
    ASSERT_TRUE(pressed) << "the run never reached " << READY_FRAME << ":\n" << output;

    EXPECT_EQ(status, c.delivery == Delivery::console_close ? ENDED_BY_CLOSE : ENDED_BY_CTRL_C)
        << output;
    EXPECT_NE(output.find("novixemu: headless run ended (interrupted)"), std::string::npos)
        << output;
    EXPECT_NE(output.find("PNG files written"), std::string::npos) << output;
    EXPECT_NE(output.find("recording written"), std::string::npos) << output;

    // Only finished files: every frame a whole PNG, the GIF with its trailer, the trace's last
    // line whole; nothing half-written under another name.
    const std::regex finished_name(R"(frame-\d{6}\.png|run\.gif|trace\.txt)");
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(run.folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(name, finished_name)) << "left behind: " << name;
        if (name.starts_with("frame-")) {
            ++frames;
            EXPECT_GT(read_png(entry.path()).width, 0u) << name << " is not a whole PNG";
        }
    }
    EXPECT_GE(frames, 4) << "frames 30 to 120 at least";
    const std::string gif = file_bytes(run.folder / "run.gif");
    ASSERT_GT(gif.size(), 6u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(gif.back(), '\x3B') << "the recording ends with the GIF trailer";
    const std::string trace = file_bytes(run.folder / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace's last line is whole";
}

INSTANTIATE_TEST_SUITE_P(Deliveries, Interruption, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
