// Touch scripts: a run's touches as text, one action a line, timed by frame numbers or by the
// program's own swaps.
//
//   # the calibration, then a drag along the top
//   1    tap-target
//   1    tap-target
//   1    tap-target
//   400  press 10 20
//   410  move 200 20
//   420  release
//   600  end
//
//   # touches tied to the program's swaps
//   after swap 8 +1   press 48 34
//   after swap 13 +1  release
//   after swap 160 +30 capture title
//   after swap 465 +0 end
//
// - A line is its time, an action and the action's arguments, separated by blanks; `#` starts a
//   comment; blank lines are ignored. A script keeps to one of two clocks:
//   - A frame number (1 = the first displayed frame; 0 acts from it too). Frame numbers never go
//     down from one line to the next.
//   - `after swap N +F`: F frames after the frame that first showed swap N, the N-th swap the
//     program asked for (SwapPosition, chip_face.h; swap 0 is the panel before the first, from
//     the run's start); if a later swap is on screen first, as soon as that one is. A program's
//     wall-clock pauses move frame numbers, but not where it is in its swaps, so such a script
//     touches the same screens at any speed, on any machine. Positions never go
//     down (a larger N, or the same N and a larger F). A touch comes from +1 on: +0 is the frame
//     that takes the swap, drawn before anything could answer it.
// - press X Y: the finger goes down at pixel (X, Y), 0..479 and 0..271. move X Y: it slides
//   there while down. release: it lifts. end: the run ends once that frame has been shown.
// - capture NAME: that frame (the frame F after swap N, or frame N) is written as
//   frame-NNNNNN-NAME.png when the run captures `stages` (NOVIXEMU_CAPTURE_FRAMES); NAME is 1 to
//   64 letters, digits, `-` or `_`, and two capture lines never name one frame.
// - tap-target: from that time on, waits for a calibration target that no earlier tap-target
//   tapped, presses on it for TAP_FRAMES frames and releases. When none has appeared after
//   TAP_TARGET_PATIENCE frames the run ends with "line N: no calibration target appeared ...".
// - Lines act in order, each in its frame or as soon after as the lines before it allow; no line
//   acts during a tap-target's tap. Timed by swaps, a press and a release never act in one frame:
//   a tap whose lines fall due together is still pressed for a frame (moves catch up at once).
//   Timed by frame numbers, a tap-target moves every later line by as many frames as it took (the
//   wait and the tap), so the lines keep their spacing; timed by swaps, later lines follow the
//   program and need no moving. A line waiting for a swap that has not come while the program shows
//   no new list for SWAP_PATIENCE frames ends the run with "line N: swap ... did not come ...".
//   Without an end line the run ends once the last line has acted and its frame has been shown.
// - Malformed input is refused whole, before the run starts, with "line N: what is wrong"; so is
//   a script without a single action. Words quoted in a message are cut to 200 bytes, with
//   control characters escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/touch/touch_driver.h"

namespace novixemu {

enum class TouchAction : uint8_t { Press, Move, Release, TapTarget, Capture, End };

// What a script's times count.
enum class TouchClock : uint8_t { Frames, Swaps };

struct TouchScriptLine {
    uint32_t line = 0;   // 1-based line number in the text
    uint32_t frame = 0;  // frame number; with the swap clock, frames since `swap`
    TouchAction action = TouchAction::End;
    int32_t x = 0;  // press and move: pixels
    int32_t y = 0;
    uint32_t swap = 0;  // the swap clock: the swap the line follows
    std::string name;   // capture

    friend bool operator==(const TouchScriptLine&, const TouchScriptLine&) = default;
};

struct TouchScript {
    TouchClock clock = TouchClock::Frames;
    std::vector<TouchScriptLine> lines;
};

struct TouchScriptParse {
    std::optional<TouchScript> script;
    std::string error;  // "line N: ..." when script is empty
};

TouchScriptParse parse_touch_script(std::string_view text);

// Reads and parses a file; a file that cannot be read is an error naming the path.
TouchScriptParse load_touch_script(const std::string& path);

inline constexpr uint32_t TAP_FRAMES = 4;
// How many displayed frames a tap-target waits for a target before it gives up.
inline constexpr uint32_t TAP_TARGET_PATIENCE = 600;
// How many displayed frames without a new list a line waits for a later swap: a minute at 60
// frames a second, far longer than a program's own pauses, so only a program that stopped short
// of the recorded session ends the run.
inline constexpr uint32_t SWAP_PATIENCE = 3600;

class TouchScriptPlayer final : public TouchDriver {
  public:
    explicit TouchScriptPlayer(TouchScript script) : script_(std::move(script)) {}
    TouchStep step(uint64_t next_frame, const ShownFrame* shown) override;

  private:
    // Whether line `l` acts in this step; a capture or an end names the frame shown.
    bool due(const TouchScriptLine& l, uint64_t next_frame, const SwapPosition& shown) const;
    void end_with(TouchStep& out, const std::string& failure);
    // False while the line's tap-target waits for a target; `out` ends the run when it gave up.
    bool start_tap(const TouchScriptLine& l, uint64_t next_frame, const ShownFrame* shown,
                   TouchStep& out);
    // With the swap clock: the line waits for a swap that has not come in SWAP_PATIENCE frames
    // (then `out` ends the run).
    bool swap_overdue(const TouchScriptLine& l, const SwapPosition& shown, TouchStep& out);

    TouchScript script_;
    size_t next_line_ = 0;
    ScreenTouch touch_;
    uint32_t last_tapped_sequence_ = 0;
    bool tapping_ = false;
    uint64_t tap_release_frame_ = 0;
    uint64_t delay_ = 0;      // frames the tap-target lines so far have moved the script
    uint64_t tap_frame_ = 0;  // the frame the current tap-target line was due
    // The tap-target line waiting for a target, and the first frame it was due in.
    size_t waiting_line_ = SIZE_MAX;
    uint64_t waiting_from_ = 0;
};

}  // namespace novixemu
