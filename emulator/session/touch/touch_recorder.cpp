#include "session/touch/touch_recorder.h"

#include <cinttypes>
#include <cstdio>

#include "session/capture/file_writer.h"

namespace novixemu {
namespace {

// What follows the first line: how the lines are timed.
constexpr const char* TIMING =
    "# \"after swap N +F\": F frames after the frame that first showed the N-th swap the program\n"
    "# asked for, which its wall-clock pauses do not move; each comment names the frame it acted\n"
    "# in here\n";

// One line: the swap, the frames since, the action, and the session's frame in the comment.
// Both counts stay far below the script's 2^31 in any run (a day at 60 frames a second is 5.2
// million frames).
std::string script_line(uint64_t swap, uint64_t since, const char* action, uint64_t frame) {
    char time_and_action[80], line[112];
    std::snprintf(time_and_action, sizeof time_and_action, "after swap %" PRIu64 " +%" PRIu64 " %s",
                  swap, since, action);
    std::snprintf(line, sizeof line, "%-36s # frame %" PRIu64 "\n", time_and_action, frame);
    return line;
}

}  // namespace

TouchRecorder::TouchRecorder(const std::string& session)
    : text_("# touches of " + session + ", timed by the program's swaps\n" + TIMING) {}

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
    return text_ +
           script_line(last_position_.swap, last_position_.frames_since, "end", last_number_);
}

bool TouchRecorder::write(const std::string& path, std::string& error) const {
    return write_file("the touch recording", path, script(), error);
}

}  // namespace novixemu
