// GIF recording: the file decodes (giflib) to the frames shown, with their timing, and a file
// that cannot be written leaves nothing behind.
#include <gtest/gtest.h>
#include "child_process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "bus_helpers.h"
#include "dot_program.h"
#include "gif_decoder.h"
#include "session/capture/gif_palette.h"
#include "session/capture/gif_recorder.h"
#include "session/capture/gif_writer.h"
#include "system_facts.h"

namespace novixemu {
namespace {

using emulator_test::decode_gif;
using emulator_test::DecodedGif;
namespace fs = std::filesystem;

struct GifTest : ::testing::Test {
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("novixemu_gif_" + std::to_string(test_support::process_id()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

Frame filled(uint32_t colour) {
    Frame f;
    f.rgb.fill(colour);
    return f;
}

TEST_F(GifTest, ChangedRectanglesAndTransparencyDecodeToTheWholeFramesExactly) {
    std::vector<Frame> frames;
    frames.push_back(filled(0x203040));
    frames.push_back(frames.back());
    for (int y = 100; y < 140; ++y) {
        for (int x = 200; x < 260; ++x)
            frames.back().rgb[size_t(y) * PANEL_WIDTH + size_t(x)] = 0xFFFFFF;
    }
    frames.push_back(frames.back());
    frames.back().rgb[0] = 0xFF0000;                               // one corner pixel
    frames.back().rgb[PANEL_WIDTH * PANEL_HEIGHT - 1] = 0x00FF00;  // and the opposite one
    frames.push_back(frames.back());                               // nothing changed at all

    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file("a.gif"), error)) << error;
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(writer.add(frames[i].rgb.data(), 2 + uint32_t(i), 10 + i, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_FALSE(fs::exists(file("a.gif.partial")));

    DecodedGif gif = decode_gif(file("a.gif"));
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, PANEL_WIDTH);
    EXPECT_EQ(gif.height, PANEL_HEIGHT);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.pictures.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(gif.pictures[i].frame_number, 10 + i);
        EXPECT_EQ(gif.pictures[i].centiseconds, 2 + i);
        EXPECT_TRUE(
            std::equal(frames[i].rgb.begin(), frames[i].rgb.end(), gif.pictures[i].rgb.begin()))
            << "picture " << i;
    }
}

TEST_F(GifTest, BeyondTheColoursOfOneImageTheMostFrequentStayExactAndTheRestTakeTheNearest) {
    // 255 colours of 400 pixels each (the panel's own), then 600 rare shades of 10 pixels each.
    Frame f = filled(0);
    size_t at = 0;
    for (uint32_t c = 0; c < 255; ++c) {
        for (int i = 0; i < 400; ++i)
            f.rgb[at++] = c * 0x010101u;
    }
    for (uint32_t c = 0; c < 600; ++c) {
        for (int i = 0; i < 10; ++i)
            f.rgb[at++] = 0x800000 | c;
    }
    for (; at < f.rgb.size(); ++at)
        f.rgb[at] = 0;
    std::vector<uint8_t> none(f.rgb.size(), 0);
    GifPalette palette(f.rgb, none);
    EXPECT_FALSE(palette.exact());
    EXPECT_EQ(palette.colours().size(), 255u);

    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file("many.gif"), error)) << error;
    ASSERT_TRUE(writer.add(f.rgb.data(), 2, 1, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    DecodedGif gif = decode_gif(file("many.gif"));
    ASSERT_EQ(gif.pictures.size(), 1u);
    const std::vector<uint32_t>& got = gif.pictures[0].rgb;
    for (size_t i = 0; i < 255 * 400; ++i)
        ASSERT_EQ(got[i], f.rgb[i]) << i;
    // A rare shade becomes the kept colour nearest to it: one of the greys.
    auto distance = [](uint32_t a, uint32_t b) {
        int sum = 0;
        for (int s : {0, 8, 16}) {
            int d = int(a >> s & 0xFF) - int(b >> s & 0xFF);
            sum += d * d;
        }
        return sum;
    };
    for (size_t i = 255 * 400; i < 255 * 400 + 6000; i += 10) {
        int best = 1 << 30;
        for (uint32_t g = 0; g < 255; ++g)
            best = std::min(best, distance(f.rgb[i], g * 0x010101u));
        ASSERT_EQ(got[i] % 0x010101u, 0u) << i;
        ASSERT_EQ(distance(f.rgb[i], got[i]), best) << i;
    }
}

TEST_F(GifTest, TheRecorderKeepsRealTimeMergesUnchangedFramesAndFoldsTooShortOnes) {
    using std::chrono::microseconds;
    GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.start(file("timed.gif"), error)) << error;
    // Frames every 16.68 ms as the demo's display shows them; the picture changes each frame
    // except frames 4 and 5, which repeat frame 3.
    const int64_t period = 16683;
    for (uint64_t n = 1; n <= 12; ++n) {
        uint64_t look = n == 4 || n == 5 ? 3 : n;
        recorder.frame_shown(filled(uint32_t(look) * 0x111111), n,
                             microseconds(int64_t(n) * period));
    }
    ASSERT_TRUE(recorder.stop(microseconds(13 * period), error)) << error;
    DecodedGif gif = decode_gif(file("timed.gif"));
    ASSERT_EQ(gif.error, "");
    uint32_t total = 0;
    uint64_t previous = 0;
    for (const auto& p : gif.pictures) {
        EXPECT_GE(p.centiseconds, 2u);
        EXPECT_GT(p.frame_number, previous);
        EXPECT_EQ(p.rgb[0], uint32_t(p.frame_number) * 0x111111) << p.frame_number;
        previous = p.frame_number;
        total += p.centiseconds;
    }
    // 12 frames of 16.68 ms: the delays add up to the 20 centiseconds that passed, not more.
    EXPECT_EQ(total, 20u);
    EXPECT_LT(gif.pictures.size(), 12u);
    // The frame that stayed on screen for three periods keeps that time.
    for (const auto& p : gif.pictures) {
        if (p.frame_number == 3) {
            EXPECT_GE(p.centiseconds, 4u);
        }
    }
}

TEST_F(GifTest, AFileThatCannotBeWrittenIsOneLineAndLeavesNothing) {
    std::string error;
    {
        // A file where its folder should be.
        std::ofstream(file("plain")) << "a file";
        GifWriter writer;
        EXPECT_FALSE(writer.open(file("plain/a.gif"), error));
        EXPECT_EQ(error.rfind("cannot write the recording " + file("plain/a.gif") + ": ", 0), 0u)
            << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // The name is taken by a folder: refused, and the folder left as it is.
    fs::create_directories(file("taken.gif"));
    GifRecorder recorder;
    EXPECT_FALSE(recorder.start(file("taken.gif"), error));
    EXPECT_EQ(error, "cannot write the recording " + file("taken.gif") + ": this is a folder");
    EXPECT_TRUE(fs::is_empty(file("taken.gif")));
    // A name taken by a folder while the recording is made: the file is written, but cannot
    // be put in its place, and no part of it is left.
    ASSERT_TRUE(recorder.start(file("late.gif"), error)) << error;
    recorder.frame_shown(filled(0x123456), 1, std::chrono::microseconds(0));
    fs::create_directories(file("late.gif"));
    EXPECT_FALSE(recorder.stop(std::chrono::microseconds(100000), error));
    EXPECT_EQ(error.rfind("cannot write the recording " + file("late.gif") + ": ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_empty(file("late.gif")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"late.gif", "plain", "taken.gif"}));
}

// A whole headless run, recorded while every frame is also captured: each picture of the GIF is
// the PNG of the frame its comment names.
TEST_F(GifTest, AHeadlessRunsRecordingDecodesToTheCapturedFrames) {
    std::ofstream(file("touches.txt")) << "5 press 100 100\n20 move 300 200\n40 release\n"
                                          "50 press 10 260\n70 release\n90 end\n";
    emulator_test::reset_dot_program();
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = emulator_test::dot_program;
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    const std::string script = file("touches.txt"), gif_path = file("run.gif"),
                      frames = file("frames");
    p.touch_script_path = script.c_str();
    p.capture_dir = frames.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    p.record_path = gif_path.c_str();
    p.speed = NOVIXEMU_SPEED_FAST;
    ::testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    const std::string err = ::testing::internal::GetCapturedStderr();
    emulator_test::stop_dot_program();
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("recording written to " + gif_path), std::string::npos) << err;

    DecodedGif gif = decode_gif(gif_path);
    ASSERT_EQ(gif.error, "");
    // The picture changes five times: a dot at each press and move, none at each release.
    ASSERT_GE(gif.pictures.size(), 6u);
    // Headless at fast speed the GIF keeps the chip's own pace: 90 frames of 16.68 ms, give or
    // take the few centiseconds by which an image shown for a single frame is stretched to 2.
    uint32_t centiseconds = 0;
    for (const auto& picture : gif.pictures)
        centiseconds += picture.centiseconds;
    EXPECT_NEAR(centiseconds, 150, 6);
    std::map<uint64_t, bool> dots;
    for (const auto& picture : gif.pictures) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(picture.frame_number));
        std::vector<uint32_t> png = emulator_test::read_png(frames + name);
        ASSERT_EQ(png.size(), picture.rgb.size()) << name;
        EXPECT_TRUE(png == picture.rgb) << name;
        dots[picture.frame_number] = std::count(png.begin(), png.end(), 0xFFFFFFu) > 0;
    }
    // The recording shows the touches: a dot while pressed, none after the last release. The
    // picture on screen at a frame is the last one that began at or before it.
    auto on_screen_at = [&](uint64_t frame) { return std::prev(dots.upper_bound(frame))->second; };
    EXPECT_TRUE(on_screen_at(10));
    EXPECT_FALSE(on_screen_at(80));
}

TEST_F(GifTest, ARecordingThatCannotBeWrittenEndsTheRunWithStatusThree) {
    const char* full_disk = test_support::full_disk_device();
    if (!full_disk)
        GTEST_SKIP() << "a full disk is Linux's /dev/full";
    emulator_test::reset_dot_program();
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = emulator_test::dot_program;
    p.frame_limit = 30;
    p.record_path = full_disk;
    ::testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    const std::string err = ::testing::internal::GetCapturedStderr();
    emulator_test::stop_dot_program();
    EXPECT_EQ(status, 3);
    EXPECT_NE(err.find(std::string("novixemu: cannot write the recording ") + full_disk +
                       ": No space left on device\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_character_file(full_disk));
}

}  // namespace
}  // namespace novixemu
