// Ctrl+C or closing the console in the middle of a headless run, delivered as each system
// delivers it, ends the run as SIGINT or SIGTERM do natively: status 130 or 143, the summary
// printed, and only whole files left behind. So it does when the program's idle callback never
// returns (the exit probe's stuck-idle mode): the library then finishes the files itself.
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
#include <cstdio>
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
// Far more than a run takes: a run that missed the key would end by itself at its script's end.
constexpr auto RUN_TIMEOUT = std::chrono::seconds(120);

enum class Delivery { signal, console_ctrl_c, console_close };

// What runs, and when the key comes.
struct Program {
    bool demo;                  // else the exit probe in its stuck-idle mode
    const char* capture_every;  // NOVIXEMU_CAPTURE_FRAMES
    const char* ready_frame;    // the key comes once this capture is written
    int least_frames;           // captures there are by then
};
// The autopilot drives the screens, two seconds in.
constexpr Program DEMO{true, "every:30", "frame-000120.png", 4};
// The probe's idle callback never returns from frame 10 on; the capture of frame 10 is written
// while it is stuck in it.
constexpr Program STUCK_IDLE{false, "every:5", "frame-000010.png", 2};

struct Case {
    const char* name;
    const Target* target;
    Delivery delivery;
    const Program* program = &DEMO;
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
    {"linux_i386_stuck_idle", &OTHER_TARGETS[0], Delivery::signal, &STUCK_IDLE},
    {"windows_x86_64_stuck_idle_signal_to_wine", &OTHER_TARGETS[1], Delivery::signal, &STUCK_IDLE},
    {"windows_x86_64_stuck_idle_console_key", &OTHER_TARGETS[1], Delivery::console_ctrl_c,
     &STUCK_IDLE},
    {"windows_x86_64_stuck_idle_console_closed", &OTHER_TARGETS[1], Delivery::console_close,
     &STUCK_IDLE},
    {"windows_i686_stuck_idle_console_key", &OTHER_TARGETS[2], Delivery::console_ctrl_c,
     &STUCK_IDLE},
    {"windows_i686_stuck_idle_console_closed", &OTHER_TARGETS[2], Delivery::console_close,
     &STUCK_IDLE},
};

const std::string& program_path(const Case& c) {
    return c.program->demo ? c.target->gauges : c.target->exit_probe;
}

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
pid_t program_process(pid_t session, const Target& target, const std::string& program) {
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
            (command.c_str() == program || command.c_str() == folder_for(target, program)))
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

// The demo with the autopilot in real time (or the probe), capturing, recording and tracing.
DemoRun start(const Case& c) {
    DemoRun run;
    // With this process's number: the suites of several builds and clones may run at once.
    run.folder = fs::path(testing::TempDir()) / ("cross_target_ctrl_c_" + std::string(c.name) +
                                                 "-" + std::to_string(test_support::process_id()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    run.output = run.folder.string() + ".out";
    const Target& target = *c.target;
    const std::string folder = folder_for(target, run.folder);
    const std::string separator = target.under_wine ? "\\" : "/";
    const std::vector<std::string> settings{
        "NOVIXEMU_FRONTEND=headless",
        "NOVIXEMU_SPEED=realtime",
        "NOVIXEMU_TOUCH=auto",
        "NOVIXEMU_CAPTURE=" + folder,
        std::string("NOVIXEMU_CAPTURE_FRAMES=") + c.program->capture_every,
        "NOVIXEMU_RECORD=" + folder + separator + "run.gif",
        "NOVIXEMU_TRACE=" + folder + separator + "trace.txt"};

    const std::string& program = program_path(c);
    std::vector<std::string> arguments{program};
    if (c.delivery != Delivery::signal) {
        const fs::path helper = fs::path(target.gauges).parent_path() / "console_event.exe";
        const char* event = c.delivery == Delivery::console_close ? "close" : "ctrl-c";
        arguments = {helper.string(), event, folder + separator + c.program->ready_frame,
                     folder_for(target, run.output), folder_for(target, program)};
        run.terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (run.terminal < 0 || grantpt(run.terminal) != 0 || unlockpt(run.terminal) != 0)
            return run;
    }
    if (!c.program->demo)
        arguments.emplace_back("stuck-idle");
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
    while (!fs::exists(run.folder / c.program->ready_frame)) {
        if (steady_clock::now() > deadline || has_ended(run))
            return false;
        drain(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (c.delivery != Delivery::signal)
        return true;  // the helper delivers the event itself
    pid_t program = run.session;
    if (c.target->under_wine)
        program = program_process(run.session, *c.target, program_path(c));
    return program > 0 && kill(program, SIGINT) == 0;
}

class Interruption : public testing::TestWithParam<Case> {};

TEST_P(Interruption, EndsTheRunWithItsStatusItsSummaryAndOnlyWholeFiles) {
    const Case& c = GetParam();
    if (!built(*c.target) || !fs::exists(program_path(c)))
        GTEST_SKIP() << c.target->name << " is not built: " << program_path(c);
    const auto deadline = steady_clock::now() + RUN_TIMEOUT;
    DemoRun run = start(c);
    ASSERT_GT(run.session, 0) << "could not start " << program_path(c);
    const bool pressed = interrupt_when_ready(c, run, deadline);
    const auto pressed_at = steady_clock::now();
    const int status = wait_for_end(run, deadline);
    // From the key (the ready frame's appearance, for the helper's events) to the end.
    std::printf("%s: ended %.2f s after the key\n", c.name,
                std::chrono::duration<double>(steady_clock::now() - pressed_at).count());
    if (run.terminal >= 0)
        close(run.terminal);
    const std::string output = file_bytes(run.output) + run.on_terminal;
    ASSERT_TRUE(pressed) << "the run never reached " << c.program->ready_frame << ":\n" << output;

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
    EXPECT_GE(frames, c.program->least_frames) << "the captures up to " << c.program->ready_frame;
    const std::string gif = file_bytes(run.folder / "run.gif");
    ASSERT_GT(gif.size(), 6u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(gif.back(), '\x3B') << "the recording ends with the GIF trailer";
    const std::string trace = file_bytes(run.folder / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace's last line is whole";
    if (!HasFailure()) {
        fs::remove_all(run.folder);
        fs::remove(run.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Deliveries, Interruption, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
