// The committed assets are what the generator draws: it is run into a fresh folder and its output
// compared byte for byte with assets/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that depend on the content must check for that. Binary mode keeps the bytes as they are on disk.
std::string read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class AssetGenerator : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests running at the same time out of each
        // other's folder. Process ids are reused, so a folder left by an earlier run is removed
        // before this one is created.
        dir = fs::temp_directory_path() /
              ("asset_generator_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the generator with `arguments`; its stderr goes to a file in the folder.
    int run(const std::string& arguments) {
        // The shell parses this line and `arguments` goes in as is, so callers quote their own
        // paths. Each run truncates stderr.txt, so stderr_text() gives the last run's output only.
        const std::string command = std::string("'") + ASSET_GENERATOR + "' " + arguments + " 2>'" +
                                    (dir / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A run ended by a signal gives -1,
        // which also passes a "not 0" check; the comparison of the message is what tells a proper
        // refusal from a crash.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string stderr_text() const { return read_file(dir / "stderr.txt"); }

    fs::path dir;
};

TEST_F(AssetGenerator, RewritesTheCommittedAssetsByteForByte) {
    ASSERT_EQ(run("--out '" + dir.string() + "' --png '" + dir.string() + "'"), 0) << stderr_text();
    for (const char* name : {"icon_strip.cpp", "digit_font.cpp", "sine_table.cpp"}) {
        const std::string fresh = read_file(dir / name);
        // Two unreadable files would both read as empty and compare equal, so the fresh one must
        // have content first.
        ASSERT_FALSE(fresh.empty()) << name;
        EXPECT_EQ(fresh, read_file(fs::path(ASSETS_DIR) / name))
            << name << " differs from the generator's output; rebuild target regenerate_assets";
    }
    // The PNG files are only required to exist with some content; their bytes are not compared.
    EXPECT_GT(fs::file_size(dir / "icon_strip.png"), 0u);
    EXPECT_GT(fs::file_size(dir / "digit_font.png"), 0u);
}

TEST_F(AssetGenerator, RefusesBadArgumentsWithOneLine) {
    struct Case {
        const char* name;
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"no arguments", "", "asset_generator: no output folder: expected --out DIR [--png DIR]\n"},
        {"unknown option", "--size 3",
         "asset_generator: unexpected argument '--size': expected --out DIR [--png DIR]\n"},
        {"missing folder name", "--out",
         "asset_generator: unexpected argument '--out': expected --out DIR [--png DIR]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(run(c.arguments), 0) << c.name;
        EXPECT_EQ(stderr_text(), c.message) << c.name;
    }
    // Nothing creates this subfolder, so the run also shows that the generator does not make its
    // output folder itself.
    const std::string missing = (dir / "missing").string();
    EXPECT_NE(run("--out '" + missing + "'"), 0);
    EXPECT_EQ(stderr_text(), "asset_generator: cannot write " + missing +
                                 "/icon_strip.cpp: expected a writable existing folder\n");
}

}  // namespace
