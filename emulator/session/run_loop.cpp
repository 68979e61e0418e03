#include "session/run_loop.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/paths.h"
#include "session/capture/file_writer.h"
#include "session/capture/frame_capture.h"
#include "session/capture/frame_captures.h"
#include "session/capture/gif_recorder.h"
#include "session/frame_limit_guard.h"
#include "session/frame_rate.h"
#include "session/printable_excerpt.h"
#include "session/run_ending.h"
#include "session/run_summary.h"
#include "session/touch/person_touch.h"
#include "session/touch/touch_feed.h"
#include "session/touch/touch_recorder.h"

namespace novixemu {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While paused nothing changes but the overlay; while fast-forwarding frames come faster than a
// screen shows them. Either way the screen is presented at most this often.
constexpr milliseconds PRESENT_PERIOD{16};

// Whose touches a touch recording holds, as its first line says it: "a window session", "a
// headless run, touched by the autopilot".
std::string recorded_session(const RunSettings& run, const RunPolicy& policy) {
    std::string session = policy.person ? std::string("a ") + policy.front_end + " session"
                                        : std::string("a ") + policy.front_end + " run";
    switch (run.touch_source) {
        case TouchSource::Autopilot:
            return session + ", touched by the autopilot";
        case TouchSource::Script:
            return session + ", replaying " + printable_excerpt(run.touch_script_path);
        case TouchSource::None:
            return session + ", without touches";
        default:
            return session;
    }
}

class RunLoop final : public RunControls {
  public:
    RunLoop(ChipFace& chip, const RunSettings& run, const RunPolicy& policy, FrontEnd& screen,
            RunEnding& ending)
        : chip_(chip),
          run_(run),
          policy_(policy),
          screen_(screen),
          ending_(ending),
          feed_(chip, run),
          capture_(run),
          frame_captures_(chip, run),
          person_(chip),
          frame_limit_(run.frame_limit, started_),
          rate_(started_) {}

    int run();

    void touch(int32_t x, int32_t y, bool pressed) override {
        if (policy_.person_touches)
            person_.touch({x, y, pressed});
    }
    void end_run() override { end_asked_ = true; }
    void toggle_pause() override {
        paused_ = !paused_;
        step_ = false;
        rate_.restart(clock::now());
    }
    void step_one_frame() override {
        if (paused_)
            step_ = true;
        paused_ = true;
    }
    void set_fast_forward(bool on) override {
        // A fast run is as fast as the chip goes: fast forward has nothing to add.
        if (on == fast_forward_ || run_.fast)
            return;
        fast_forward_ = on;
        chip_.set_fast(on);
        rate_.restart(clock::now());
    }
    void toggle_recording() override { toggle_recording_ = true; }
    void screenshot() override { screenshot_ = true; }
    void capture_frame() override;
    void freeze_for_inspection() override;

  private:
    void freeze_if_asked(uint64_t number);
    const char* run_until_end();
    bool interrupted() const { return ending_.interrupted.load(std::memory_order_relaxed); }
    const char* take_frame();
    const char* end_rule(const TouchStep& step);
    void act_on_keys(const Frame& frame, uint64_t number);
    bool start_recording(const std::string& path);
    void stop_recording();
    std::string next_recording_path(uint64_t number) const;
    std::chrono::microseconds shown_time();
    void present(bool new_picture);
    void say(const std::string& line, NoticeKind kind);
    RunStatus status() const;
    void hold_while_paused();
    int finish(const char* reason);

    ChipFace& chip_;
    const RunSettings& run_;
    const RunPolicy& policy_;
    FrontEnd& screen_;
    RunEnding& ending_;
    std::unique_lock<std::mutex>* custody_ = nullptr;  // of the outputs, while run() lasts
    const clock::time_point started_ = clock::now();
    TouchFeed feed_;
    FrameCapture capture_;
    FrameCaptures frame_captures_;
    PersonTouch person_;
    FrameLimitGuard frame_limit_;
    GifRecorder gif_;
    std::optional<TouchRecorder> touches_;
    bool record_path_used_ = false;

    bool paused_ = false, step_ = false, fast_forward_ = false;
    bool end_asked_ = false, screenshot_ = false, toggle_recording_ = false;
    bool freeze_asked_ = false;
    bool file_failed_ = false;
    uint64_t frames_ = 0, last_number_ = 0;
    std::string last_stage_;                   // the autopilot's stage of the frame in hand
    std::string failure_;                      // why the touch input failed, if it did
    std::optional<StatisticsSnapshot> ended_;  // taken while the last frame was held

    clock::time_point presented_{};
    FrameRateMeter rate_;
    double readout_ = 0;
    bool capture_failure_said_ = false;
    std::chrono::nanoseconds emulated_time_{0};
};

int RunLoop::run() {
    std::unique_lock custody = ending_.hold([this] { return finish("interrupted"); });
    custody_ = &custody;
    return ending_.finished(finish(run_until_end()));
}

// Why the run ended.
const char* RunLoop::run_until_end() {
    if (!run_.touch_record_path.empty())
        touches_.emplace(recorded_session(run_, policy_));
    if (!run_.record_path.empty() && !start_recording(run_.record_path))
        return "the recording could not be written";
    chip_.set_touch(0, 0, false);
    feed_.before_first_frame();
    while (!interrupted()) {
        screen_.poll_input(*this);
        if (end_asked_)
            return "window closed";
        if (!chip_.wait_frame(policy_.frame_wait)) {
            if (const char* limit = frame_limit_.reached(chip_, frames_, clock::now()))
                return limit;
            present(false);
            continue;
        }
        if (const char* ended = take_frame())
            return ended;
        hold_while_paused();
        chip_.release_frame();
        present(true);
    }
    return "interrupted";
}

// Paused (only a front end's keys pause), the frame stays held, so the display draws no other,
// until a step or going on; the keys still act (a screenshot shows the paused frame).
void RunLoop::hold_while_paused() {
    while (paused_ && !step_ && !end_asked_ && !interrupted()) {
        present(false);
        std::this_thread::sleep_for(policy_.frame_wait);
        screen_.poll_input(*this);
        act_on_keys(chip_.frame(), chip_.frame_number());
    }
    step_ = false;
}

// The frame the display has just handed over, while it is held.
const char* RunLoop::take_frame() {
    const uint64_t n = chip_.frame_number();
    const Frame& frame = chip_.frame();
    ++frames_;
    rate_.frame_shown(clock::now());
    last_number_ = n;
    if (const std::optional<std::chrono::nanoseconds> period = chip_.programmed_frame_period())
        emulated_time_ += *period;
    const ScreenTouch sampled = chip_.frame_touch();
    if (touches_)
        touches_->frame_sampled(n, chip_.frame_position(), sampled);
    person_.frame_held(sampled);
    screen_.take_picture(frame.rgb.data());
    const TouchStep step = feed_.after_frame();
    const char* ended = end_rule(step);
    if (ended) {
        // Until the touch is given the display counts no further frame: these counts are the
        // frames shown.
        ended_ = chip_.statistics();
    } else if (!paused_) {
        // The display finishes the next frame while this one is written and shown. Paused, it
        // waits for the release, so the frame counter stands.
        chip_.touch_given();
    }
    capture_.frame_shown(frame, n, step.stage);
    frame_captures_.frame_shown(n, step.stage);
    freeze_if_asked(n);
    last_stage_ = step.stage;
    if (gif_.recording())
        gif_.frame_shown(frame, n, shown_time());
    act_on_keys(frame, n);
    // The program's code may never return: meanwhile the outputs can be finished elsewhere.
    if (run_.idle_callback)
        ending_.while_in_program(*custody_, run_.idle_callback);
    // Without a person to look at it, files written after a failed one would leave a gap in the
    // sequence: stop at once. A window stays open, to be looked at; the status is 3 either way.
    if (!ended && policy_.ends_on_capture_failure &&
        (capture_.failed() || frame_captures_.failed()))
        ended = "a captured frame could not be written";
    return ended;
}

const char* RunLoop::end_rule(const TouchStep& step) {
    if (step.end) {
        failure_ = step.failure;
        return "end of the touch input";
    }
    if (const char* limit = frame_limit_.reached(chip_, frames_, clock::now()))
        return limit;
    // A faulted coprocessor stays stopped unless the program resets it: without a person to look
    // at it, give the program FAULT_GRACE_FRAMES frames to inspect the chip and recover, then end.
    const FaultState fault = chip_.fault_state();
    if (policy_.ends_after_fault && fault.faulted &&
        chip_.frame_number() >= fault.since_frame + FAULT_GRACE_FRAMES)
        return "coprocessor fault";
    return nullptr;
}

void RunLoop::act_on_keys(const Frame& frame, uint64_t number) {
    if (screenshot_) {
        screenshot_ = false;
        const std::string path = capture_.screenshot(frame, number);
        if (!path.empty())
            say("screenshot written to " + printable_excerpt(path), NoticeKind::Done);
    }
    if (toggle_recording_) {
        toggle_recording_ = false;
        if (gif_.recording()) {
            stop_recording();
        } else if (start_recording(next_recording_path(number))) {
            gif_.frame_shown(frame, number, shown_time());
            say("recording to " + printable_excerpt(gif_.path()), NoticeKind::Done);
        }
    }
}

// Paused, the frame in hand is captured when it was recorded (frozen for the inspector);
// otherwise the display draws no other, so one step shows the next, which is recorded.
void RunLoop::capture_frame() {
    frame_captures_.request([this](const std::string& path, const std::string& error) {
        if (!path.empty()) {
            say("frame capture written to " + printable_excerpt(path), NoticeKind::Done);
        } else {
            // Its line is on stderr already.
            file_failed_ = true;
            screen_.notice(error.c_str(), NoticeKind::Failed);
        }
    });
    if (paused_ && !frame_captures_.capture_held(last_number_))
        step_ = true;
}

// The frame in hand was drawn before the key: the next one is recorded, and the run pauses on
// it. Already paused, the display draws no other until a step, so the freeze is one.
void RunLoop::freeze_for_inspection() {
    freeze_asked_ = true;
    chip_.record_next_frame();
    if (paused_)
        step_ = true;
}

void RunLoop::freeze_if_asked(uint64_t number) {
    if (!freeze_asked_ || !chip_.frame_recorded())
        return;
    freeze_asked_ = false;
    paused_ = true;
    step_ = false;
    const std::vector<uint8_t> capture = chip_.frame_capture(run_.release);
    std::fprintf(stderr, "novixemu: frame %" PRIu64 " frozen for the inspector\n", number);
    screen_.inspect(capture.data(), capture.size());
}

std::string RunLoop::next_recording_path(uint64_t number) const {
    if (!run_.record_path.empty() && !record_path_used_)
        return run_.record_path;
    char name[48];
    std::snprintf(name, sizeof name, "recording-%06" PRIu64 ".gif", number);
    return platform::path_in_folder(folder_for_key_outputs(run_.capture_dir), name);
}

bool RunLoop::start_recording(const std::string& path) {
    record_path_used_ = record_path_used_ || path == run_.record_path;
    std::string error;
    if (gif_.start(path, error))
        return true;
    say(error, NoticeKind::Failed);
    file_failed_ = true;
    return false;
}

void RunLoop::stop_recording() {
    std::string error;
    if (gif_.stop(shown_time(), error)) {
        say("recording written to " + printable_excerpt(gif_.path()) + " (" +
                std::to_string(gif_.images()) + " images)",
            NoticeKind::Done);
    } else {
        say(error, NoticeKind::Failed);
        file_failed_ = true;
    }
}

// When the frame in hand was shown: the wall clock with a screen or at realtime speed, the
// chip's own frame periods when it runs as fast as it can (so the GIF plays at the chip's pace).
std::chrono::microseconds RunLoop::shown_time() {
    if (run_.fast)
        return std::chrono::duration_cast<std::chrono::microseconds>(emulated_time_);
    return std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - started_);
}

// One line on stderr, and the same line for a while on the screen of a front end that has one.
void RunLoop::say(const std::string& line, NoticeKind kind) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    screen_.notice(line.c_str(), kind);
}

void RunLoop::present(bool new_picture) {
    const clock::time_point now = clock::now();
    readout_ = rate_.readout(now);
    // A captured frame or a screenshot that could not be written: its line went to stderr when
    // it failed; the screen shows it once.
    if (capture_.failed() && !capture_failure_said_) {
        capture_failure_said_ = true;
        screen_.notice(capture_.failure().c_str(), NoticeKind::Failed);
    }
    const bool throttled = paused_ || fast_forward_;
    if (!new_picture && !throttled)
        return;
    if (throttled && now - presented_ < PRESENT_PERIOD)
        return;
    presented_ = now;
    screen_.present(status());
}

RunStatus RunLoop::status() const {
    const StatisticsSnapshot s = chip_.statistics();
    return {readout_,
            last_number_,
            s.swaps,
            s.faults,
            paused_,
            fast_forward_,
            gif_.recording(),
            chip_.swap_pending(),
            last_stage_.c_str()};
}

int RunLoop::finish(const char* reason) {
    // The frame that ended the run (a frame limit, the script's end) was taken but not shown yet:
    // the screen ends on it, and its status line counts it.
    screen_.present(status());
    // The frame the run ended on is its last: the display draws and completes no other, so a
    // program that goes on sees the chip as the run left it (a frame in hand stays unsampled).
    chip_.end_frames();
    chip_.release_frame();
    if (fast_forward_)
        chip_.set_fast(false);
    capture_.run_ended();
    frame_captures_.run_ended();
    if (gif_.recording())
        stop_recording();
    if (touches_) {
        std::string error;
        if (touches_->write(run_.touch_record_path, error)) {
            say("touches written to " + printable_excerpt(run_.touch_record_path),
                NoticeKind::Done);
        } else {
            say(error, NoticeKind::Failed);
            file_failed_ = true;
        }
    }
    StatisticsSnapshot s = ended_ ? *ended_ : chip_.statistics();
    // A frame the display drew after the loop's last turn was never shown.
    s.frames = frames_;
    s.seconds = std::chrono::duration<double>(clock::now() - started_).count();
    print_run_summary(run_, policy_,
                      {reason, failure_, capture_.files(), frame_captures_.files(),
                       frame_captures_.folder(), frame_captures_.fault_capture()},
                      s);
    if (file_failed_ || capture_.failed() || frame_captures_.failed())
        return 3;
    if (!failure_.empty())
        return 1;
    // A run that faulted never ends with status 0, even when the program recovered: a window
    // stays open after a fault so that it can be looked at, but closing it is no success.
    return chip_.fault_state().faults > 0 ? 1 : 0;
}

}  // namespace

int run_loop(ChipFace& chip, const RunSettings& run, const RunPolicy& policy, FrontEnd& screen,
             RunEnding& ending) {
    return RunLoop(chip, run, policy, screen, ending).run();
}

}  // namespace novixemu
