// The window lives in its own module: the library needs no display library, a headless run
// loads none, and a missing module is one line and status 2 for `window`, one line and a
// headless run for `auto`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bus_helpers.h"
#include "dot_program.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string text;  // stdout and stderr
};

Output shell(const std::string& command) {
    Output out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out.text += buffer;
        const int status = pclose(p);
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return out;
}

TEST(WindowModule, TheLibraryNeedsNoDisplayLibraryAndOnlyTheModuleNeedsSdl) {
    const Output library = shell(std::string("readelf -d ") + NOVIXEMU_LIBRARY);
    ASSERT_EQ(library.status, 0) << library.text;
    EXPECT_NE(library.text.find("(NEEDED)"), std::string::npos) << library.text;
    // Library names as readelf shows them, "[libX11.so.6]": a bare "xcb" matches addresses.
    for (const char* display : {"[libSDL", "[libX", "[libxcb", "[libwayland", "[libdbus"})
        EXPECT_EQ(library.text.find(display), std::string::npos) << display << "\n" << library.text;
    if (*NOVIXEMU_WINDOW_MODULE) {
        const Output module = shell(std::string("readelf -d ") + NOVIXEMU_WINDOW_MODULE);
        EXPECT_NE(module.text.find("libSDL2"), std::string::npos) << module.text;
    }
}

TEST(WindowModule, AHeadlessRunLoadsNoDisplayLibrary) {
    setenv("NOVIXEMU_FRONTEND", "headless", 1);
    EmulatorParams p = emulator_test::headless_params();
    unsetenv("NOVIXEMU_FRONTEND");
    p.frame_limit = 5;
    p.entry_callback = emulator_test::dot_program;
    emulator_test::reset_dot_program();
    EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &p), 0);
    emulator_test::stop_dot_program();
    std::stringstream maps;
    maps << std::ifstream("/proc/self/maps").rdbuf();
    EXPECT_EQ(maps.str().find("libnovixemu-window"), std::string::npos);
    EXPECT_EQ(maps.str().find("libSDL2"), std::string::npos);
}

// The demo with a copy of the library in a folder of its own, where no window module lies beside
// it (LD_LIBRARY_PATH picks the copy before the program's run path).
struct WithoutTheModule : ::testing::Test {
    void SetUp() override {
        dir = ::testing::TempDir() + "novixemu_no_module_" + std::to_string(getpid());
        fs::remove_all(dir);
        fs::create_directories(dir + "/frames");
        fs::copy_file(NOVIXEMU_LIBRARY, dir + "/libnovixemu.so");
    }
    void TearDown() override { fs::remove_all(dir); }
    Output demo(const std::string& settings) const {
        return shell("env LD_LIBRARY_PATH=" + dir + " DISPLAY=:99 NOVIXEMU_FRAMES=20 " +
                     "NOVIXEMU_CAPTURE=" + dir + "/frames " + settings + " " + GAUGES_PROGRAM);
    }
    std::string dir;
};

TEST_F(WithoutTheModule, AWindowIsRefusedInOneLineWithStatusTwo) {
    const Output out = demo("NOVIXEMU_FRONTEND=window");
    EXPECT_EQ(out.status, 2) << out.text;
    EXPECT_EQ(out.text.rfind("novixemu: NOVIXEMU_FRONTEND=window: the window module cannot be "
                             "loaded: " +
                                 dir + "/libnovixemu-window.so: cannot open shared object file",
                             0),
              0u)
        << out.text;
    EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << out.text;
}

// `auto` runs headless for a reason, and says it in one line before the run's own lines; no
// library the probe loads prints a line of its own (the Wayland client's complaint about
// XDG_RUNTIME_DIR, when only an unreachable X display is named or when that folder is not set).
TEST_F(WithoutTheModule, AutoSaysInOneLineWhyItRunsHeadless) {
    const std::string unreachable = ":9123";  // no server: xvfb-run counts up from :99
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X9123")) << "a display :9123 is running";
    struct Case {
        const char* what;
        std::string settings;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY",
         "no display (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set)"},
        {"an empty DISPLAY", "env -u WAYLAND_DISPLAY DISPLAY=",
         "no display (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set)"},
        {"no window module", "env DISPLAY=" + unreachable + " LD_LIBRARY_PATH=" + dir,
         "the window module cannot be loaded: " + dir +
             "/libnovixemu-window.so: cannot open shared object file"},
    };
    // Only a build with the module can open SDL and hear its reason.
    if (*NOVIXEMU_WINDOW_MODULE) {
        const Case with_module[] = {
            {"an unreachable display",
             "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=" + unreachable,
             "no display can be opened at DISPLAY=" + unreachable + " (SDL: "},
            // A Wayland display's socket is looked for in XDG_RUNTIME_DIR (a shell after `su`
            // keeps WAYLAND_DISPLAY and loses that).
            {"a Wayland display without XDG_RUNTIME_DIR",
             "env -u XDG_RUNTIME_DIR -u DISPLAY WAYLAND_DISPLAY=wayland-9123",
             "no display can be opened at WAYLAND_DISPLAY=wayland-9123 "
             "(WAYLAND_DISPLAY=wayland-9123 is a socket in XDG_RUNTIME_DIR, which is not set)\n"},
            {"both, without XDG_RUNTIME_DIR",
             "env -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9123 DISPLAY=" + unreachable,
             "no display can be opened at DISPLAY=" + unreachable +
                 ", WAYLAND_DISPLAY=wayland-9123 (SDL: "},
        };
        cases.insert(cases.end(), std::begin(with_module), std::end(with_module));
    }
    for (const Case& c : cases) {
        const Output out = shell(c.settings + " NOVIXEMU_FRONTEND=auto NOVIXEMU_FRAMES=20 " +
                                 "NOVIXEMU_CAPTURE=" + dir + "/frames " + GAUGES_PROGRAM);
        EXPECT_EQ(out.status, 0) << c.what << "\n" << out.text;
        EXPECT_EQ(out.text.rfind("novixemu: NOVIXEMU_FRONTEND=auto runs headless: " + c.reason, 0),
                  0u)
            << c.what << "\n"
            << out.text;
        EXPECT_NE(out.text.find("headless run ended"), std::string::npos) << c.what << "\n"
                                                                          << out.text;
        std::istringstream lines(out.text);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("novixemu: ", 0), 0u)
                << c.what << ": a line not the library's: " << line;
    }
}

TEST(WindowModule, AWindowWithoutADisplayIsRefusedInOneLineWithStatusTwo) {
    const Output out =
        shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY NOVIXEMU_FRONTEND=window ") +
              GAUGES_PROGRAM);
    EXPECT_EQ(out.status, 2) << out.text;
    EXPECT_NE(out.text.find("NOVIXEMU_FRONTEND=window: no display (neither DISPLAY nor "
                            "WAYLAND_DISPLAY is set): expected a display"),
              std::string::npos)
        << out.text;
}

}  // namespace
