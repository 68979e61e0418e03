// The whole program against the real emulator library when its captures cannot be written, run
// as a separate process through a shell: a shell's ulimit and /proc make the unwritable folder
// and the full disk, so the build adds this file on Linux only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A capture folder nothing may be created in is a bad setting: one line and status 2 before the
// run. A capture that cannot be written during the run ends it with one line and status 3, and
// leaves only complete files: a file-size limit stands in for a full disk of 3 KB files (the
// shell ignores SIGXFSZ, so a write past the limit fails with EFBIG). A shell's ulimit and /proc
// make the unwritable folder and the full disk: Linux only.
TEST(ProgramRun, ACaptureThatCannotBeWrittenEndsWithOneLine) {
    namespace fs = std::filesystem;
    // Named for this process: the suites of other builds may run this test at the same time.
    const fs::path dir =
        fs::path(testing::TempDir()) / ("program_run_full_disk-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string shell_prefix;
        std::string folder;
        int status;
        const char* line;  // what the one line starts with
    } cases[] = {
        {"a folder that cannot be written", "", "/proc", 2, "novixemu: NOVIXEMU_CAPTURE=/proc: "},
        {"a full disk", "trap '' XFSZ; ulimit -f 6; ", dir.string(), 3,
         "novixemu: cannot write the captured frame "},
    };
    for (const Case& c : cases) {
        const std::string command = "sh -c \"" + c.shell_prefix +
                                    "NOVIXEMU_FRONTEND=headless NOVIXEMU_FRAMES=600 "
                                    "NOVIXEMU_CAPTURE_FRAMES=all NOVIXEMU_CAPTURE='" +
                                    c.folder + "' exec '" GAUGES_PATH "'\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        int raw = pclose(pipe);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.name << "\n" << output;
        size_t lines = 0;
        for (size_t at = output.find(c.line); at != std::string::npos;
             at = output.find(c.line, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << c.name << "\n" << output;
        EXPECT_EQ(output.find("libpng"), std::string::npos) << c.name << "\n" << output;
    }
    // Every file left under its final name is a whole PNG; nothing half-written remains.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.substr(bytes.size() >= 8 ? bytes.size() - 8 : 0),
                  std::string("IEND\xae\x42\x60\x82", 8))
            << entry.path();
    }
    EXPECT_GT(files, 0u);
    fs::remove_all(dir);
}

}  // namespace
