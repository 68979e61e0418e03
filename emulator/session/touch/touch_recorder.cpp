/*
 * Compares each sampled touch with last_, the last one written, and appends a line to text_ only
 * on a change.
 */
#include "session/touch/touch_recorder.h"

#include <cinttypes>
#include <cstdio>

#include "session/capture/file_writer.h"

namespace novixemu {

void TouchRecorder::frame_sampled(uint64_t number, const ScreenTouch& touch) {
    char line[64];
    if (touch.pressed && !last_.pressed) {
        std::snprintf(line, sizeof line, "%" PRIu64 " press %d %d\n", number, int(touch.x),
                      int(touch.y));
    } else if (touch.pressed && (touch.x != last_.x || touch.y != last_.y)) {
        std::snprintf(line, sizeof line, "%" PRIu64 " move %d %d\n", number, int(touch.x),
                      int(touch.y));
    } else if (!touch.pressed && last_.pressed) {
        std::snprintf(line, sizeof line, "%" PRIu64 " release\n", number);
    } else {
        // Movement with the finger up is dropped too, since the next press brings its own
        // position.
        return;
    }
    text_ += line;
    last_ = touch;
}

bool TouchRecorder::write(const std::string& path, uint64_t last_frame, std::string& error) const {
    // The end line goes into a copy, so text_ stays open for more frames.
    return write_file("the touch recording", path, text_ + std::to_string(last_frame) + " end\n",
                      error);
}

}  // namespace novixemu
