// The demo's own screens through their frame captures: the program runs headless on
// libnovixemu.so through the screen tour with NOVIXEMU_INSPECT_CAPTURE=1, and every capture of a
// reference screen replays to its reviewed picture byte for byte. Pixel histories of the gauges
// name what a person sees drawn there, and `novixemu inspect` reads the same captures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "inspect/inspector.h"
#include "reference_picture.h"
#include "render/display_list_words.h"
#include "tour_pictures.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;

using screen_tour::TourPicture;

std::vector<TourPicture> tour_pictures() {
    return screen_tour::tour_pictures(SCREEN_TOUR_PICTURES);
}

std::string capture_name(unsigned frame) {
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06u.vcap", frame);
    return name;
}

// One run of the tour for the whole suite, its captures in a folder of this process.
class DemoCaptures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(::testing::TempDir() + "demo_captures_" +
                               std::to_string(test_support::process_id()));
        std::filesystem::remove_all(*dir_);
        std::filesystem::create_directories(*dir_);
        std::string frames;
        for (const TourPicture& p : tour_pictures())
            frames += (frames.empty() ? "" : ",") + std::to_string(p.frame);
        const test_support::ProcessResult r = test_support::run_child(
            SCREEN_PROGRAM, {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_STATS=0",
                             "NOVIXEMU_CAPTURE=" + *dir_, "NOVIXEMU_TOUCH=" SCREEN_TOUR,
                             "NOVIXEMU_CAPTURE_FRAMES=" + frames, "NOVIXEMU_INSPECT_CAPTURE=1"});
        status_ = r.status;
        log_ = new std::string(r.output);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete log_;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << *log_; }

    static Inspector open(unsigned frame) {
        Inspector in;
        std::string error;
        EXPECT_TRUE(Inspector::open(*dir_ + capture_name(frame), in, error)) << error;
        return in;
    }
    static unsigned frame_of(const std::string& reference) {
        for (const TourPicture& p : tour_pictures()) {
            if (p.reference == reference)
                return p.frame;
        }
        ADD_FAILURE() << "no " << reference << " in the tour";
        return 0;
    }

    static std::string* dir_;
    static std::string* log_;
    static int status_;
};
std::string* DemoCaptures::dir_ = nullptr;
std::string* DemoCaptures::log_ = nullptr;
int DemoCaptures::status_ = -1;

TEST_F(DemoCaptures, EveryReferenceScreenReplaysFromItsCaptureByteForByte) {
    const std::vector<TourPicture> pictures = tour_pictures();
    ASSERT_FALSE(pictures.empty());
    for (const TourPicture& p : pictures) {
        Inspector in = open(p.frame);
        std::vector<uint8_t> expected;
        std::string error;
        ASSERT_TRUE(reference_picture::read_png(
            std::string(SCREEN_REFERENCE_DIR) + "/" + p.reference + ".png", expected, error))
            << error;
        const inspect::Picture replayed = in.panel();
        size_t first = 0;
        while (first < expected.size() && replayed.rgb[first] == expected[first])
            ++first;
        EXPECT_EQ(first, expected.size())
            << p.reference << ": the replay differs first at pixel " << first / 3 % PANEL_WIDTH
            << "," << first / 3 / PANEL_WIDTH;
        EXPECT_EQ(in.capture().frame.frame, p.frame);
    }
}

TEST_F(DemoCaptures, AGaugesFramesCaptureStaysSmall) {
    const uint64_t bytes =
        std::filesystem::file_size(*dir_ + capture_name(frame_of("gauges_x130")));
    EXPECT_LT(bytes, 8u * 1024) << "a gauges frame's capture";
}

// The left gauge, its needle at rest: a pixel on the needle was last written by a line of the
// needle's primitive, the reading's digits by cells of the digit font, and the needle's clip
// (the dial's upper part) keeps the clear of the reading's box off the dial.
TEST_F(DemoCaptures, GaugePixelsNameTheNeedlesLineTheDigitsCellAndTheClip) {
    Inspector in = open(frame_of("gauges_x130"));
    const ListView& v = in.list();
    // The needle: the white lines drawn within the dial's clip after the dial's own ticks.
    int needle_group = -1;
    for (const PrimitiveGroup& g : v.groups) {
        const WordView& last = v.words[g.last];
        if (g.primitive == PRIM_LINES && last.state.rgb == 0xFFFFFF && last.state.clip.y1 == 130)
            needle_group = int(&g - v.groups.data());
    }
    ASSERT_GE(needle_group, 0) << "no needle in the list";
    const PixelBox needle = v.groups[size_t(needle_group)].drawn;
    // Its brightest pixel: where the needle is drawn solid.
    int nx = -1, ny = -1;
    const inspect::Picture panel = in.panel();
    for (int y = needle.y0; y < needle.y1 && nx < 0; ++y) {
        for (int x = needle.x0; x < needle.x1; ++x) {
            if (panel.at(uint32_t(x), uint32_t(y)) == 0xFFFFFF && y > needle.y0 + 20) {
                nx = x, ny = y;
                break;
            }
        }
    }
    ASSERT_GE(nx, 0);
    PixelHistory h;
    ASSERT_TRUE(in.pixel_history(nx, ny, h));
    ASSERT_GE(h.last_writer, 0);
    const PixelEvent& last = h.events[size_t(h.last_writer)];
    EXPECT_EQ(v.words[last.word_index].group, uint32_t(needle_group));
    EXPECT_TRUE(is_vertex_fine(last.word));
    EXPECT_EQ(last.state.primitive, PRIM_LINES);

    // A digit's inked pixel: the digit font's cell for the digit it shows.
    const std::vector<BitmapUse>& uses = in.bitmaps();
    const BitmapUse* digits = nullptr;
    for (const BitmapUse& u : uses) {
        if (u.definition.layout_height > 60)
            digits = &u;
    }
    ASSERT_NE(digits, nullptr);
    const WordView& first_digit = v.words[digits->words.front()];
    int dx = -1, dy = -1;
    for (int y = first_digit.drawn.y0; y < first_digit.drawn.y1 && dx < 0; ++y) {
        for (int x = first_digit.drawn.x0; x < first_digit.drawn.x1; ++x) {
            if (panel.at(uint32_t(x), uint32_t(y)) == 0xFF0000) {
                dx = x, dy = y;
                break;
            }
        }
    }
    ASSERT_GE(dx, 0);
    ASSERT_TRUE(in.pixel_history(dx, dy, h));
    ASSERT_GE(h.last_writer, 0);
    const PixelEvent& ink = h.events[size_t(h.last_writer)];
    EXPECT_TRUE(ink.bitmap);
    EXPECT_EQ(ink.word_index, first_digit.index);
    EXPECT_EQ(ink.coverage, 255);
    ASSERT_TRUE(first_digit.read.has_value());
    EXPECT_EQ(first_digit.read->handle, digits->handle);
    EXPECT_GE(first_digit.read->cell, uint32_t('0'));
    EXPECT_LE(first_digit.read->cell, uint32_t('9'));

    // The reading's box is cleared with its own clip: on the needle's pixel it names that clip.
    bool clipped_clear = false;
    for (const PixelEvent& e : h.events)
        clipped_clear = clipped_clear || e.clipped;
    ASSERT_TRUE(in.pixel_history(nx, ny, h));
    for (const PixelEvent& e : h.events) {
        if (e.clipped && e.state.clip.y0 >= 150)
            clipped_clear = true;
    }
    EXPECT_TRUE(clipped_clear);
}

// The tool on the same captures: the views as text and JSON, pictures written, and one line with
// a non-zero status for what it cannot do.
TEST_F(DemoCaptures, TheToolReadsTheCapturesAndRefusesWhatItCannotDo) {
    const std::string capture = *dir_ + capture_name(frame_of("gauges_x130"));
    const std::string other = *dir_ + capture_name(frame_of("gauges_x240"));
    const std::string png = *dir_ + "/after.png";
    struct Run {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Run runs[] = {
        {{capture}, 0, "PRIM_LINES, words"},
        {{capture, "--json"}, 0, "\"groups\":["},
        {{capture, "--pixel", "60,200"}, 0, "last written by word"},
        {{capture, "--pixel", "60,200", "--json"}, 0, "\"last_writer\":"},
        {{capture, "--after", "10", "--png", png}, 0, "word 10: "},
        {{capture, "--commands"}, 0, "CC_PRINT_NUMBER"},
        {{capture, "--memory"}, 0, "handle 26 cell"},
        {{capture, "--bitmaps", *dir_ + "/bitmaps"}, 0, "handle-26-"},
        {{capture, "--diff", other}, 0, "pixels differ"},
        {{capture, "--pixel", "480,3"}, 2, "--pixel 480,3: expected X,Y on the 480 x 272 panel"},
        {{capture, "--after", "9999"}, 2, "--after 9999: expected a word's index"},
        {{capture, "--after", "2000"}, 2, "--after 2000: the list has only"},
        {{capture, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{}, 2, "no capture named"},
        {{*dir_ + "/frame-000001.png"}, 2, "frame-000001.png: cannot be read"},
        {{*dir_ + capture_name(frame_of("title")).substr(0, 5)}, 2, "cannot be read"},
        {{capture, "--png", *dir_}, 3, "cannot write the picture"},  // a folder
    };
    for (const Run& r : runs) {
        std::vector<std::string> args{"inspect"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const test_support::ProcessResult result = test_support::run_child(NOVIXEMU_TOOL, {}, args);
        EXPECT_EQ(result.status, r.status) << ::testing::PrintToString(args) << "\n"
                                           << result.output.substr(0, 2000);
        EXPECT_NE(result.output.find(r.says), std::string::npos)
            << ::testing::PrintToString(args) << "\n"
            << result.output.substr(0, 2000);
    }
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(std::filesystem::exists(*dir_ + "/bitmaps/tags.png"));
    // A PNG file is no capture: the first bytes say so.
    std::filesystem::copy_file(png, *dir_ + "/not-a-capture.vcap");
    const test_support::ProcessResult bad =
        test_support::run_child(NOVIXEMU_TOOL, {}, {"inspect", *dir_ + "/not-a-capture.vcap"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("not a frame capture"), std::string::npos) << bad.output;
}

}  // namespace
