// The one file writer in this process, on every system alike (Linux, and Windows under Wine):
// what it leaves in a folder, and its one line when it cannot. The kinds of target only Linux
// has (devices, FIFOs, sockets, /proc) are output_files_test.cpp's, through a whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bus_helpers.h"
#include "platform/user_folders.h"
#include "session/capture/file_writer.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

struct FileWriterTest : testing::Test {
    void SetUp() override {
        dir = emulator_test::temp_path("novixemu_file_writer");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileWriterTest, AFileAppearsWholeUnderItsNameAndNothingElseIsLeft) {
    std::ofstream(dir / "old.txt", std::ios::binary) << "what was there";
    std::string error;
    // Over a file, into a folder that is made, and with the system's own separators.
    ASSERT_TRUE(write_file("the test", (dir / "old.txt").string(), "new\n", error)) << error;
    ASSERT_TRUE(write_file("the test", (dir / "made" / "deeper" / "new.txt").string(), "x", error))
        << error;
    EXPECT_EQ(read_file(dir / "old.txt"), "new\n");
    EXPECT_EQ(read_file(dir / "made/deeper/new.txt"), "x");
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"made", "made/deeper", "made/deeper/new.txt", "old.txt"}));
}

TEST_F(FileWriterTest, AnOutputGivenUpLeavesTheOldFileAsItWas) {
    std::ofstream(dir / "kept.txt", std::ios::binary) << "kept";
    {
        FileWriter file("the test");
        ASSERT_TRUE(file.open((dir / "kept.txt").string())) << file.error();
        ASSERT_TRUE(file.write("half", 4));
        // Destroyed unfinished, as when a run is cut short.
    }
    EXPECT_EQ(read_file(dir / "kept.txt"), "kept");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(FileWriterTest, WhatCannotBeWrittenIsOneLineAndLeavesNothing) {
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "plain", std::ios::binary) << "a file";
    struct Case {
        fs::path path;
        const char* said;  // the line after "cannot write the test PATH: "; "" any reason
    } cases[] = {
        {dir / "folder", "this is a folder"},
        {dir / "plain" / "under.txt", ""},  // a file where a folder should be
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(write_file("the test", c.path.string(), "bytes", error));
        const std::string start = "cannot write the test " + c.path.string() + ": ";
        EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        EXPECT_GT(error.size(), start.size()) << error;
        if (*c.said) {
            EXPECT_EQ(error, start + c.said);
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"folder", "plain"}));
}

TEST_F(FileWriterTest, TwoSettingsOnOneFileAreRefusedAndFoldersAreMadeBeforehand) {
    const std::string a = (dir / "a.txt").string(), b = (dir / "." / "a.txt").string(),
                      c = (dir / "new" / "c.txt").string();
    const OutputSetting same[] = {{"NOVIXEMU_TRACE", a}, {"NOVIXEMU_RECORD", b}};
    std::string error;
    EXPECT_FALSE(check_output_files(same, error));
    EXPECT_EQ(error, "NOVIXEMU_TRACE=" + a + " and NOVIXEMU_RECORD=" + b +
                         " name the same file: expected a file of its own for each output");
    const OutputSetting apart[] = {
        {"NOVIXEMU_TRACE", a}, {"NOVIXEMU_RECORD", ""}, {"NOVIXEMU_TOUCH_RECORD", c}};
    EXPECT_TRUE(check_output_files(apart, error)) << error;
    // The folder is there, empty: nothing was written yet.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"new"});
    std::string fresh = (dir / "frames-XXXXXX").string();
    ASSERT_TRUE(check_output_folder("NOVIXEMU_CAPTURE", fresh, error)) << error;
    EXPECT_NE(fresh, (dir / "frames-XXXXXX").string());
    EXPECT_TRUE(fs::is_directory(fresh)) << fresh;
}

TEST(KeyOutputFolder, ThePicturesFolderIsTheSystemsOwn) {
    const std::string pictures = platform::pictures_folder();
    EXPECT_FALSE(pictures.empty());
    EXPECT_TRUE(fs::path(pictures).is_absolute()) << pictures;
}

}  // namespace
}  // namespace novixemu
