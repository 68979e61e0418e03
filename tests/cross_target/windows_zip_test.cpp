// The Windows zip as a user meets it, under Wine: the program and novixemu.dll of one build in a
// folder of their own, the window module left out or taken from the other architecture. The
// program says in one line why it has no window (with the system's reason filled in), runs
// headless for `auto` and stops with status 2 for `window`; started the way a double-click
// starts it, in a console of its own, it shows that line in a message box as well.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "targets.h"

namespace {

namespace fs = std::filesystem;
using namespace cross_target;
using namespace std::chrono_literals;
using test_support::ProcessResult;

const Target& WINDOWS_64 = OTHER_TARGETS[1];
const Target& WINDOWS_32 = OTHER_TARGETS[2];

fs::path window_module_of(const Target& target) {
    return fs::path(target.gauges).parent_path() / "novixemu-window.dll";
}

// gauges.exe and novixemu.dll of `program`, and the window module of `module_from` (none when
// null), in a fresh folder.
fs::path zip_folder(const std::string& name, const Target& program, const Target* module_from) {
    const fs::path folder = fs::path(testing::TempDir()) / ("windows_zip_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path build = fs::path(program.gauges).parent_path();
    fs::copy_file(build / "gauges.exe", folder / "gauges.exe");
    fs::copy_file(build / "novixemu.dll", folder / "novixemu.dll");
    if (module_from)
        fs::copy_file(window_module_of(*module_from), folder / "novixemu-window.dll");
    return folder;
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

TEST(WindowsZip, AMissingOrWrongWindowModuleIsSaidInOneLine) {
    struct Case {
        const char* name;
        const Target& program;
        const Target* module_from;
        const char* frontend;
        int status;
        const char* reason;  // after "<folder>\novixemu-window.dll: "
    };
    const Case cases[] = {
        {"missing_auto", WINDOWS_64, nullptr, "auto", 0, "Module not found"},
        {"missing_window", WINDOWS_64, nullptr, "window", 2, "Module not found"},
        {"other_architecture_auto", WINDOWS_32, &WINDOWS_64, "auto", 0, "Bad EXE format for "},
        {"other_architecture_window", WINDOWS_32, &WINDOWS_64, "window", 2, "Bad EXE format for "},
        {"other_architecture_64", WINDOWS_64, &WINDOWS_32, "auto", 0, "Bad EXE format for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!built(c.program) || (c.module_from && !fs::exists(window_module_of(*c.module_from)))) {
            std::printf("%s: skipped, its builds are not there\n", c.name);
            continue;
        }
        const fs::path folder = zip_folder(c.name, c.program, c.module_from);
        const std::string module = folder_for(c.program, folder / "novixemu-window.dll");
        ProcessResult run = test_support::run_child(
            WINE_RUN,
            {std::string("NOVIXEMU_FRONTEND=") + c.frontend, "NOVIXEMU_FRAMES=20",
             "NOVIXEMU_CAPTURE=" + folder_for(c.program, folder / "frames")},
            {(folder / "gauges.exe").string()});
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::string said = std::string("novixemu: NOVIXEMU_FRONTEND=") + c.frontend +
                                 (c.status == 0 ? " runs headless: " : ": ") +
                                 "the window module cannot be loaded: " + module + ": " + c.reason;
        EXPECT_EQ(first_line(run.output).rfind(said, 0), 0u) << run.output;
        if (c.module_from) {
            EXPECT_NE(
                first_line(run.output).find(module + " (a module built for another architecture"),
                std::string::npos)
                << run.output;
        }
        EXPECT_EQ(run.output.find("%1"), std::string::npos) << run.output;
        if (c.status == 0) {
            EXPECT_NE(run.output.find("headless run ended"), std::string::npos) << run.output;
        }
    }
}

std::string shell_output(const std::string& command) {
    std::string text;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            text += buffer;
        pclose(p);
    }
    return text;
}

// Started in a console of its own (what a double-click in Explorer does: `start` under Wine),
// the program shows the line in a message box too; once that is closed, the run goes on
// headless to its end.
TEST(WindowsZip, ADoubleClickedProgramShowsTheLineInAMessageBoxAndRunsOnOnceItIsClosed) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    if (!built(WINDOWS_64))
        GTEST_SKIP() << WINDOWS_64.name << " is not built: " << WINDOWS_64.gauges;
    const fs::path folder = zip_folder("double_click", WINDOWS_64, nullptr);
    auto run = std::async(std::launch::async, [&] {
        // No run of the demo takes two minutes: a box that nobody could close ends here.
        return test_support::run_child(
            "/usr/bin/timeout",
            {"NOVIXEMU_FRAMES=30", "NOVIXEMU_CAPTURE=" + folder_for(WINDOWS_64, folder / "frames")},
            {"120", WINE_RUN, "cmd", "/c", "start", "/wait",
             folder_for(WINDOWS_64, folder / "gauges.exe")});
    });
    // The box is titled with the program's file name, its console with the program's path.
    std::string box;
    for (int i = 0; i < 600 && box.empty(); ++i) {
        if (run.wait_for(100ms) == std::future_status::ready)
            break;
        box = first_line(shell_output("xdotool search --name '^gauges[.]exe$' 2>/dev/null"));
    }
    ASSERT_FALSE(box.empty()) << "no message box; the run said: " << run.get().output;
    // Its one button, OK, is centred near its bottom edge.
    const std::string geometry = shell_output("xdotool getwindowgeometry --shell " + box);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(geometry.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y,
                          &width, &height),
              4)
        << geometry;
    EXPECT_GT(width, 300) << "a box too narrow for the line";
    for (int i = 0; i < 50 && run.wait_for(200ms) != std::future_status::ready; ++i) {
        std::system(("xdotool mousemove " + std::to_string(x + width / 2) + " " +
                     std::to_string(y + height - 21) + " click 1")
                        .c_str());
    }
    const ProcessResult ended = run.get();
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(fs::exists(folder / "frames" / "frame-000030.png"))
        << "the run did not go on to its end once the box was closed";
}

}  // namespace
