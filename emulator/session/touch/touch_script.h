// Touch scripts: a run's touches as text, one action a line.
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
// - A line is a frame number (1 = the first displayed frame; 0 acts from it too), an action and
//   its arguments, separated by blanks; `#` starts a comment; blank lines are ignored. Frame
//   numbers never go down from one line to the next.
// - press X Y: the finger goes down at pixel (X, Y), 0..479 and 0..271. move X Y: it slides
//   there while down. release: it lifts. end: the run ends once that frame has been shown.
// - tap-target: from that frame on, waits for a calibration target that no earlier tap-target
//   tapped, presses on it for TAP_FRAMES frames and releases. When none has appeared after
//   TAP_TARGET_PATIENCE frames the run ends with "line N: no calibration target appeared ...".
// - Lines act in their frames. A tap-target takes time (the wait and the tap): every line after
//   it moves later by as many frames as it took, so the lines keep their spacing. Without an end
//   line the run ends once the last line has acted and its frame has been shown.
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

enum class TouchAction : uint8_t { Press, Move, Release, TapTarget, End };

struct TouchScriptLine {
    uint32_t line = 0;   // 1-based line number in the text
    uint32_t frame = 0;  // frame number
    TouchAction action = TouchAction::End;
    int32_t x = 0;  // press and move: pixels
    int32_t y = 0;

    friend bool operator==(const TouchScriptLine&, const TouchScriptLine&) = default;
};

struct TouchScript {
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

class TouchScriptPlayer final : public TouchDriver {
  public:
    explicit TouchScriptPlayer(TouchScript script) : script_(std::move(script)) {}
    TouchStep step(uint64_t next_frame, const ShownFrame* shown) override;

  private:
    TouchScript script_;
    size_t next_line_ = 0;
    ScreenTouch touch_;
    uint32_t last_tapped_sequence_ = 0;
    bool tapping_ = false;
    uint64_t tap_release_frame_ = 0;
    uint64_t delay_ = 0;      // frames the tap-target lines so far have moved the script
    uint64_t tap_frame_ = 0;  // the frame the current tap-target line was due
};

}  // namespace novixemu
