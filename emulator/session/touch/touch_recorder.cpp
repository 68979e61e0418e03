#include "session/touch/touch_recorder.h"

#include <cinttypes>
#include <cstdio>

#include "session/capture/file_writer.h"

namespace novixemu {
namespace {

constexpr const char* HEADER =
    "# touches of a session: after swap N +F, F frames after the program's N-th list first\n"
    "# showed (its wall-clock pauses move frame numbers, not this); the session's frame number\n"
    "# in each comment\n";

// One line: the swap, the frames since, the action, and the session's frame in the comment.
// Both counts stay far below the script's 2^31 in any run (a day at 60 frames a second is 5.2
// million frames).
std::string script_line(uint64_t swap, uint64_t since, const char* action, uint64_t frame) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "after swap %" PRIu64 " +%" PRIu64 " %-16s # frame %" PRIu64 "\n", swap, since,
                  action, frame);
    return line;
}

}  // namespace

void TouchRecorder::add_line(uint64_t number, const SwapPosition& position, const char* action) {
    // `position` is that of frame last_number_, which is frames_since after the one that took it.
    text_ +=
        script_line(position.swap, number - (last_number_ - position.frames_since), action, number);
}

void TouchRecorder::frame_sampled(uint64_t number, const SwapPosition& position,
                                  const ScreenTouch& touch) {
    char action[48] = "";
    if (touch.pressed && !last_.pressed) {
        std::snprintf(action, sizeof action, "press %d %d", int(touch.x), int(touch.y));
    } else if (touch.pressed && (touch.x != last_.x || touch.y != last_.y)) {
        std::snprintf(action, sizeof action, "move %d %d", int(touch.x), int(touch.y));
    } else if (!touch.pressed && last_.pressed) {
        std::snprintf(action, sizeof action, "release");
    }
    // The touch was made while the frame before was on screen: the line follows its list.
    if (action[0] != '\0') {
        add_line(number, last_position_, action);
        last_ = touch;
    }
    last_number_ = number;
    last_position_ = position;
}

std::string TouchRecorder::script() const {
    return HEADER + text_ +
           script_line(last_position_.swap, last_position_.frames_since, "end", last_number_);
}

bool TouchRecorder::write(const std::string& path, std::string& error) const {
    return write_file("the touch recording", path, script(), error);
}

}  // namespace novixemu
