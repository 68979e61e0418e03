// The novixemu tool as a user runs it: a child process, its exit status and what it printed.
// Pictures are written for each case with the project's PNG writer and worked out by hand: a
// grey frame, the same frame with pixel (17, 5) changed, one whose every channel is 3 off.
#include <gtest/gtest.h>

#include <novixemu.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "library/settings.h"
#include "rgb_png.h"

namespace {

namespace fs = std::filesystem;

// What the tool printed, with Windows' CR LF line ends as LF.
test_support::ProcessResult novixemu(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& settings = {}) {
    test_support::ProcessResult result =
        test_support::run_child(NOVIXEMU_TOOL, settings, arguments);
    std::string lf;
    for (size_t i = 0; i < result.output.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays, so "a\r\nb\rc" becomes
        // "a\nb\rc".
        if (!(result.output[i] == '\r' && i + 1 < result.output.size() &&
              result.output[i + 1] == '\n'))
            lf += result.output[i];
    }
    result.output = lf;
    return result;
}

// One fill value serves all three channels, which makes the picture grey: 480 * 272 * 3 = 391680
// bytes.
RgbPicture grey_panel(uint8_t level = 0x40) {
    return RgbPicture{480, 272, std::vector<uint8_t>(480 * 272 * 3, level)};
}

// Rows are packed at three bytes a pixel, so in a 480-wide picture (17, 5) starts at byte (5 * 480
// + 17) * 3 = 7251. The coordinates must lie inside the picture, as they are not checked.
void set_pixel(RgbPicture& p, uint32_t x, uint32_t y, uint32_t rgb) {
    uint8_t* at = &p.rgb[(size_t(y) * p.width + x) * 3];
    at[0] = uint8_t(rgb >> 16), at[1] = uint8_t(rgb >> 8), at[2] = uint8_t(rgb);
}

// The inverse of set_pixel, with the same layout and the same precondition.
uint32_t pixel(const RgbPicture& p, uint32_t x, uint32_t y) {
    const uint8_t* at = &p.rgb[(size_t(y) * p.width + x) * 3];
    return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2];
}

// Gives each test an empty folder of its own under the system's temporary directory and removes it
// afterwards. The helpers take names with forward slashes relative to that folder.
class NovixemuTool : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id together keep tests that run at the same time in
        // separate processes out of each other's folders.
        dir_ = fs::temp_directory_path() / ("novixemu_tool_" + std::string(info->name()) + "_" +
                                            std::to_string(test_support::process_id()));
        // A run that ended early may have left a folder of this name, and its files would upset
        // the checks that a file does not exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string picture(const std::string& name, const RgbPicture& p) {
        const fs::path path = dir_ / fs::path(name).make_preferred();
        // The name may contain a subfolder, as in "run/same.png", which has to exist before the
        // file is written.
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(write_rgb_png(path.string(), p)) << path;
        return path.string();
    }
    // The system's separators, as the tool joins paths.
    std::string path(const std::string& name) const {
        // The tests look for these paths inside the tool's messages, so the separators must match
        // exactly.
        return (dir_ / fs::path(name).make_preferred()).string();
    }

    fs::path dir_;
};

TEST_F(NovixemuTool, HelpListsEverySubcommandAndAnUnknownOneIsRefused) {
    const auto help = novixemu({"help"});
    EXPECT_EQ(help.status, 0);
    // Searching for the name with "novixemu " before it keeps a word such as "new" elsewhere in
    // the text from passing.
    for (const char* name : {"help", "version", "settings", "compare", "new", "inspect"})
        EXPECT_NE(help.output.find(std::string("novixemu ") + name), std::string::npos) << name;
    const auto compare_help = novixemu({"help", "compare"});
    EXPECT_EQ(compare_help.status, 0);
    EXPECT_NE(compare_help.output.find("--tolerance N"), std::string::npos);
    // Status 2 stands for a request the tool refuses, apart from status 1, which compare gives
    // when pictures differ.
    EXPECT_EQ(novixemu({}).status, 2) << "no subcommand";
    const auto unknown = novixemu({"inspekt"});
    EXPECT_EQ(unknown.status, 2);
    // The whole output is compared, so a changed subcommand list or an additional line fails here.
    EXPECT_EQ(unknown.output,
              "novixemu: unknown subcommand 'inspekt': expected one of help, version, settings, "
              "compare, new, inspect\n");
}

TEST_F(NovixemuTool, VersionIsTheHeadersRelease) {
    const auto version = novixemu({"version"});
    // The release comes from the header, but the interface version and chip model are written out,
    // so a change to either must be made here as well.
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("novixemu ") + NOVIXEMU_VERSION_STRING +
                                  " (interface version 9, chip model 0x801)\n");
}

TEST_F(NovixemuTool, SettingsShowsTheEnvironmentsValuesAndRefusesABadOne) {
    // NOVIXEMU_FRAM is a misspelt name: the tool is expected to suggest the right one and still
    // succeed, while a bad value for a known name is refused below.
    const auto fine = novixemu({"settings"}, {"NOVIXEMU_SCALE=3", "NOVIXEMU_FRAM=2"});
    EXPECT_EQ(fine.status, 0) << fine.output;
    // The value 3 under "now" comes from the child's environment; the default line stays as it is.
    EXPECT_NE(fine.output.find("NOVIXEMU_SCALE\n    values   1 to 8 (window)\n    default  2, or "
                               "the largest that fits\n    example  NOVIXEMU_SCALE=3\n    now      "
                               "3\n"),
              std::string::npos)
        << fine.output;
    EXPECT_NE(fine.output.find("NOVIXEMU_TRACE\n"), std::string::npos);
    EXPECT_NE(fine.output.find("did you mean NOVIXEMU_FRAMES?"), std::string::npos);

    // 12 lies outside the range 1 to 8 that the listing above gives.
    const auto bad = novixemu({"settings"}, {"NOVIXEMU_SCALE=12"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("novixemu: NOVIXEMU_SCALE=12: expected a whole number from 1 to 8\n"),
              std::string::npos)
        << bad.output;

    const auto markdown = novixemu({"settings", "--markdown"});
    EXPECT_EQ(markdown.status, 0);
    // The expected table comes from the library function this test calls, so a new setting needs
    // no edit here.
    EXPECT_EQ(markdown.output, novixemu::settings_markdown_table());
}

TEST_F(NovixemuTool, ComparePicturesNamesTheFirstDifferingPixelAndDrawsTheDifference) {
    RgbPicture changed = grey_panel();
    // In row order (17, 5) comes before (300, 200), so it is the one the message must name, with
    // its colour as #FF8000.
    set_pixel(changed, 17, 5, 0xFF8000);
    set_pixel(changed, 300, 200, 0x000000);
    const std::string reference = picture("reference.png", grey_panel());
    const std::string same = picture("run/same.png", grey_panel());
    const std::string actual = picture("run/actual.png", changed);

    const auto equal = novixemu({"compare", same, reference});
    EXPECT_EQ(equal.status, 0) << equal.output;
    // Equal pictures must leave no difference picture behind.
    EXPECT_FALSE(fs::exists(path("run/same_diff.png")));

    const auto differ = novixemu({"compare", actual, reference});
    EXPECT_EQ(differ.status, 1);
    EXPECT_NE(differ.output.find("2 pixels differ, the first at (17, 5): actual #FF8000, "
                                 "reference #404040; difference picture " +
                                 path("run/actual_diff.png")),
              std::string::npos)
        << differ.output;
    RgbPicture diff;
    std::string error;
    ASSERT_TRUE(read_rgb_png(path("run/actual_diff.png"), diff, error)) << error;
    // Differing pixels are pure red, whatever their two colours were.
    EXPECT_EQ(pixel(diff, 17, 5), 0xFF0000u);
    EXPECT_EQ(pixel(diff, 300, 200), 0xFF0000u);
    // A quarter of 0x40 is 0x10 in each channel.
    EXPECT_EQ(pixel(diff, 0, 0), 0x101010u) << "the same pixels, at a quarter of their level";

    // With --out the picture goes to the given folder, which this test did not create, and keeps
    // the name made from the actual file.
    const auto elsewhere = novixemu({"compare", actual, reference, "--out", path("diffs")});
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_TRUE(fs::exists(path("diffs/actual_diff.png")));
}

TEST_F(NovixemuTool, ToleranceLetsEachChannelDifferByThatMuch) {
    const std::string reference = picture("reference.png", grey_panel(0x40));
    // Each channel is 0x43 - 0x40 = 3 off, so tolerance 3 accepts the picture and 2 does not: the
    // limit itself is allowed.
    const std::string near = picture("near.png", grey_panel(0x43));
    EXPECT_EQ(novixemu({"compare", near, reference, "--tolerance", "3"}).status, 0);
    const auto beyond = novixemu({"compare", near, reference, "--tolerance", "2"});
    EXPECT_EQ(beyond.status, 1);
    // Every pixel is beyond the tolerance, and 480 * 272 = 130560.
    EXPECT_NE(beyond.output.find("130560 pixels differ, the first at (0, 0)"), std::string::npos)
        << beyond.output;
}

TEST_F(NovixemuTool, CompareFoldersPairsFramesByNameAndCountsAFrameOnOneSide) {
    RgbPicture changed = grey_panel();
    // The last pixel of the panel, which a comparison that stopped a row or column short would
    // miss.
    set_pixel(changed, 479, 271, 0xFFFFFF);
    picture("actual/frame-000001.png", grey_panel());
    picture("actual/frame-000002.png", changed);
    picture("actual/frame-000003.png", grey_panel());
    // If this were taken for a frame, it would be reported as present on one side only and the
    // total would be 5, not 4.
    picture("actual/frame-000001_diff.png", changed);  // left by an earlier comparison
    picture("reference/frame-000001.png", grey_panel());
    picture("reference/frame-000002.png", grey_panel());
    picture("reference/frame-000004.png", grey_panel());
    const auto result = novixemu({"compare", path("actual"), path("reference")});
    EXPECT_EQ(result.status, 1);
    const std::string& out = result.output;
    // A pair that matches is not mentioned at all.
    EXPECT_EQ(out.find("frame-000001.png"), std::string::npos) << out;
    EXPECT_NE(out.find("frame-000002.png: 1 pixel differs, the first at (479, 271)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("frame-000003.png: only in " + path("actual")), std::string::npos) << out;
    EXPECT_NE(out.find("frame-000004.png: only in " + path("reference")), std::string::npos) << out;
    // Four names occur across both folders; frame 2 differs in a pixel, and frames 3 and 4 each
    // exist on one side only, which makes three.
    EXPECT_NE(out.find("novixemu compare: 3 of 4 pictures differ"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(path("actual/frame-000002_diff.png")));
}

TEST_F(NovixemuTool, CompareRefusesBadInputWithOneLineAndStatusTwo) {
    const std::string panel = picture("panel.png", grey_panel());
    // 10 * 10 * 3 = 300 bytes, a valid picture of the wrong size, so the refusal is about its
    // dimensions and not about reading it.
    const std::string small = picture("small.png", RgbPicture{10, 10, std::vector<uint8_t>(300)});
    // The name ends in .png but the content is no PNG, which separates "cannot be read" from "no
    // such file or folder".
    std::ofstream(path("text.png")) << "not a picture";
    fs::create_directories(path("folder"));
    fs::create_directories(path("empty_a"));
    fs::create_directories(path("empty_b"));
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;  // the line on stderr
    } cases[] = {
        {{"compare", panel},
         "expected ACTUAL and REFERENCE (two PNG files or two folders), got "
         "1 paths"},
        {{"compare", path("missing.png"), panel}, path("missing.png") + ": no such file or folder"},
        {{"compare", panel, path("folder")},
         panel + " and " + path("folder") + ": expected two PNG files or two folders"},
        {{"compare", small, panel}, small + ": is 10 x 10 pixels, expected the panel's 480 x 272"},
        {{"compare", path("text.png"), panel}, path("text.png") + ": cannot be read"},
        {{"compare", panel, panel, "--tolerance", "300"},
         "--tolerance '300': expected a whole number from 0 to 255"},
        {{"compare", panel, panel, "--fast"},
         "unknown option '--fast': expected --tolerance N or --out DIR"},
        {{"compare", path("empty_a"), path("empty_b")},
         "no PNG files in " + path("empty_a") + " or " + path("empty_b")},
    };
    for (const Case& c : cases) {
        const auto result = novixemu(c.arguments);
        EXPECT_EQ(result.status, 2) << c.expected << "\n" << result.output;
        // The prefix is added here, so the table holds only what follows "novixemu compare: ".
        EXPECT_NE(result.output.find("novixemu compare: " + c.expected), std::string::npos)
            << result.output;
        // One line end in the whole output means one message and no usage text after it.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

// Binary mode keeps line ends as they are on disk, so a copy that converted them would not match.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(NovixemuTool, NewWritesTheTemplateProjectIntoANewFolderOnly) {
    const auto made = novixemu({"new", path("my_screens")});
    EXPECT_EQ(made.status, 0) << made.output;
    const fs::path template_dir = fs::path(NOVIXEMU_SOURCE_DIR) / "examples/template";
    size_t files = 0;
    // Walks the template in the source tree, so a file added there is checked without changing
    // this test.
    for (const auto& e : fs::recursive_directory_iterator(template_dir)) {
        if (!e.is_regular_file())
            continue;
        const fs::path relative = fs::relative(e.path(), template_dir);
        // A build folder at the template's top level holds local build results, which are not
        // compared.
        if (relative.begin()->string() == "build")
            continue;
        ++files;
        EXPECT_EQ(file_text(dir_ / "my_screens" / relative), file_text(e.path())) << relative;
    }
    // Without this minimum, a template folder with no files would pass with nothing compared.
    EXPECT_GE(files, 8u);

    // The same command now meets the files it wrote a moment ago and must refuse, so a project
    // already started is not overwritten.
    const auto again = novixemu({"new", path("my_screens")});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.output, "novixemu new: " + path("my_screens") +
                                " is not empty: expected a new or empty folder\n");
    // A path that names a file is refused, while an existing folder is accepted as long as it is
    // empty.
    std::ofstream(path("a_file")) << "x";
    EXPECT_EQ(novixemu({"new", path("a_file")}).status, 2);
    fs::create_directories(path("empty"));
    EXPECT_EQ(novixemu({"new", path("empty")}).status, 0);
}

}  // namespace
