// The run loop against a fake chip face and a fake front end: what a run does is decided once by
// its policy (run_policy.h), never by which front end it is. Frames come as fast as the loop
// takes them, numbered from 1, and the fake notes every touch it is given.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "session/front_end_table.h"
#include "session/run_loop.h"
#include "session/run_policy.h"

namespace novixemu {
namespace {

class FakeChip final : public ChipFace {
  public:
    bool wait_frame(std::chrono::milliseconds) override {
        if (!held_) {
            ++number_;
            held_ = true;
        }
        return true;
    }
    const Frame& frame() const override { return *frame_; }
    uint64_t frame_number() const override { return number_; }
    ScreenTouch frame_touch() const override { return {}; }
    SwapPosition frame_position() const override { return {number_, 0}; }  // a list a frame
    std::optional<CalibrationTarget> shown_calibration_target() const override { return {}; }
    std::optional<uint32_t> shown_logo_frame() const override { return {}; }
    void touch_given() override {}
    void release_frame() override { held_ = false; }
    void end_frames() override {}
    void set_touch(int32_t x, int32_t y, bool pressed) override {
        touches.push_back({x, y, pressed});
    }
    void set_fast(bool) override {}
    std::optional<std::chrono::nanoseconds> programmed_frame_period() const override {
        return std::chrono::nanoseconds(16'666'667);
    }
    bool swap_pending() const override { return false; }
    FaultState fault_state() const override {
        const bool faulted = fault_at && number_ >= fault_at;
        return {faulted, fault_at, faulted ? 1u : 0u};
    }
    StatisticsSnapshot statistics() const override {
        StatisticsSnapshot s;
        s.frames = number_;
        s.faults = fault_state().faults;
        return s;
    }
    // Every frame is recorded when `recorded` says so; a capture is a line naming its frame, and
    // a fault's names the frame on the panel as it happened.
    bool frame_recorded() const override { return recorded; }
    std::vector<uint8_t> frame_capture(const char*) const override {
        const std::string text = "frame " + std::to_string(number_);
        return {text.begin(), text.end()};
    }
    std::vector<uint8_t> fault_capture(const char*) const override {
        const std::string text = "frame " + std::to_string(fault_at) + " and its fault";
        return {text.begin(), text.end()};
    }
    void record_next_frame() override {}

    uint64_t fault_at = 0;  // the coprocessor faults at this frame; 0: never
    bool recorded = false;
    std::vector<ScreenTouch> touches;

  private:
    std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
    uint64_t number_ = 0;
    bool held_ = false;
};

// A person who presses once, at the first look at the input.
class FakeFrontEnd final : public FrontEnd {
  public:
    void poll_input(RunControls& controls) override {
        if (!pressed_)
            controls.touch(10, 20, true);
        if (!pressed_ && screenshot)
            controls.screenshot();
        pressed_ = true;
    }
    void take_picture(const uint32_t*) override { ++pictures; }
    void present(const RunStatus& status) override { last_presented = status.frame; }
    void notice(const char* line, NoticeKind kind) override { notices.push_back({line, kind}); }

    bool screenshot = false;  // F12 at the first look at the input
    uint64_t pictures = 0;
    uint64_t last_presented = 0;  // the frame number of the last status presented
    std::vector<std::pair<std::string, NoticeKind>> notices;

  private:
    bool pressed_ = false;
};

constexpr FrontEndRow HEADLESS{FrontEndKind::Headless, "headless", false, always_available,
                               nullptr};
constexpr FrontEndRow WINDOW{FrontEndKind::Window, "window", true, always_available, nullptr};

struct Outcome {
    int status = -1;
    std::string said;  // stderr
};

Outcome run(FakeChip& chip, FakeFrontEnd& screen, const RunSettings& settings,
            const FrontEndRow& row) {
    const RunPolicy policy = run_policy(settings, row);
    const std::atomic<bool> interrupted{false};
    RunEnding ending(interrupted);
    testing::internal::CaptureStderr();
    Outcome r;
    r.status = run_loop(chip, settings, policy, screen, ending);
    r.said = testing::internal::GetCapturedStderr();
    return r;
}

TEST(RunLoop, OnlyARunWithoutAPersonEndsAfterAFaultsGraceAndEachFaultedRunEndsWithOne) {
    RunSettings settings;
    settings.frame_limit = 300;
    settings.touch_source = TouchSource::None;
    // Where the fault's frame capture goes.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("run_loop_fault_" + std::to_string(test_support::process_id()));
    settings.capture_dir = dir.string();
    {
        FakeChip chip;
        chip.fault_at = 10;
        FakeFrontEnd screen;
        const Outcome r = run(chip, screen, settings, HEADLESS);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(chip.frame_number(), 10 + FAULT_GRACE_FRAMES);
        EXPECT_NE(r.said.find("novixemu: headless run ended (coprocessor fault): 70 frames"),
                  std::string::npos)
            << r.said;
    }
    {
        FakeChip chip;
        chip.fault_at = 10;
        FakeFrontEnd screen;
        const Outcome r = run(chip, screen, settings, WINDOW);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(chip.frame_number(), 300u) << "a person's run stays open until its limit";
        EXPECT_EQ(screen.pictures, 300u);
        EXPECT_EQ(r.said.find("run ended"), std::string::npos)
            << "the summary of a person's run only with NOVIXEMU_STATS=1: " << r.said;
        EXPECT_NE(r.said.find("the frame on the panel is captured in"), std::string::npos)
            << r.said;
    }
    std::filesystem::remove_all(dir);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frame captures: the frames the selection chooses while NOVIXEMU_INSPECT_CAPTURE is on, and in
// any run the first recorded frame after a fault, with the fault, named on stderr and in the
// summary.
TEST(RunLoop, AFaultIsCapturedFromTheFrameOnThePanelAndTheChosenFramesBesideThePictures) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("run_loop_captures_" + std::to_string(test_support::process_id()));
    std::filesystem::remove_all(dir);
    RunSettings settings;
    settings.frame_limit = 20;
    settings.touch_source = TouchSource::None;
    settings.capture_dir = dir.string();
    settings.capture_selection = CaptureSelection::List;
    settings.capture_frames = {3};
    settings.frame_captures = true;
    FakeChip chip;
    chip.fault_at = 10;
    chip.recorded = true;
    FakeFrontEnd screen;
    const Outcome r = run(chip, screen, settings, HEADLESS);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(file_text(dir / "frame-000003.vcap"), "frame 3");
    EXPECT_EQ(file_text(dir / "fault-000010.vcap"), "frame 10 and its fault");
    const std::string path = (dir / "fault-000010.vcap").string();
    EXPECT_NE(r.said.find("coprocessor fault: the frame on the panel is captured in " + path),
              std::string::npos)
        << r.said;
    EXPECT_NE(r.said.find("2 frame captures written to " + dir.string()), std::string::npos)
        << r.said;
    EXPECT_NE(r.said.find("the frame on the panel at the fault: " + path), std::string::npos)
        << r.said;
    std::filesystem::remove_all(dir);
}

TEST(RunLoop, TheFrontEndsTouchReachesTheChipOnlyWhenThePersonIsTheTouch) {
    struct Case {
        const char* name;
        const FrontEndRow& row;
        TouchSource touch_source;
        bool person_touches;
    };
    const Case cases[] = {
        {"a window with the mouse", WINDOW, TouchSource::Person, true},
        {"a window with no touch", WINDOW, TouchSource::None, false},
        {"headless, the mouse asked for", HEADLESS, TouchSource::Person, false},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.frame_limit = 3;
        settings.touch_source = c.touch_source;
        FakeChip chip;
        FakeFrontEnd screen;
        EXPECT_EQ(run(chip, screen, settings, c.row).status, 0) << c.name;
        // The run starts from no touch; the person's press follows, or nothing does.
        std::vector<ScreenTouch> expected = {{0, 0, false}};
        if (c.person_touches)
            expected.push_back({10, 20, true});
        ASSERT_EQ(chip.touches.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(chip.touches[i].x, expected[i].x) << c.name;
            EXPECT_EQ(chip.touches[i].pressed, expected[i].pressed) << c.name;
        }
    }
}

// The screen ends on the frame that ended the run: a status line there counts every frame the
// run showed (60 of ?frames=60), not one short.
TEST(RunLoop, TheLastFramePresentedIsTheFrameThatReachedTheLimit) {
    RunSettings settings;
    settings.frame_limit = 60;
    settings.touch_source = TouchSource::None;
    FakeChip chip;
    FakeFrontEnd screen;
    const Outcome r = run(chip, screen, settings, WINDOW);
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_EQ(screen.last_presented, 60u);
}

// What the run says about its outputs goes to the screen too, with whether it failed: the same
// line as on stderr.
TEST(RunLoop, AScreenshotWrittenOrNotIsAlsoANoticeForTheScreen) {
    const std::string folder = ::testing::TempDir() + "novixemu_run_loop_notices";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Case {
        std::string capture_dir;
        NoticeKind kind;
        int status;
    } cases[] = {
        {folder, NoticeKind::Done, 0},
        {"/proc/version", NoticeKind::Failed, 3},  // a file, no folder: nothing can go there
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.frame_limit = 5;
        settings.touch_source = TouchSource::None;
        settings.capture_dir = c.capture_dir;
        settings.capture_selection = CaptureSelection::None;
        FakeChip chip;
        FakeFrontEnd screen;
        screen.screenshot = true;
        const Outcome r = run(chip, screen, settings, WINDOW);
        EXPECT_EQ(r.status, c.status) << r.said;
        ASSERT_EQ(screen.notices.size(), 1u) << r.said;
        EXPECT_EQ(screen.notices[0].second, c.kind) << r.said;
        EXPECT_EQ(r.said.rfind("novixemu: " + screen.notices[0].first + "\n", 0), 0u) << r.said;
    }
    EXPECT_NE(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace novixemu
