// The touches of a session written as a touch script (touch_script.h) that plays it again.
//
// Contract
// - The script's first line, a comment, says what was recorded (a window session, or a headless
//   run and where its touches came from) and that its lines are timed by the program's swaps.
// - frame_sampled() is told, for every displayed frame in order, its number, which of the
//   program's swaps it shows (chip_face.h) and the touch it sampled. A change becomes one line:
//   press X Y when the finger goes down, move X Y when it slides, release when it lifts.
// - A touch sampled in frame n was made while frame n - 1 was on screen, so its line is
//   `after swap N +F`, N the swap frame n - 1 showed and F the frames from the frame that first
//   showed it to frame n. Each line's comment names frame n. Replayed, each line acts F frames
//   after swap N is shown (or as soon as a later swap is, if the program gets there sooner), so
//   the program meets every touch on the screen it was made on, whatever its wall-clock pauses
//   took in frames.
// - write() adds `end` at the last frame shown (the replay ends where the session did) and writes
//   the script with the one file writer (file_writer.h). False with one line in `error`; then no
//   file is left.
#pragma once

#include <cstdint>
#include <string>

#include "core/chip_face.h"

namespace novixemu {

class TouchRecorder {
  public:
    // `session` says whose touches these are, for the script's first line: "a window session",
    // "a headless run, touched by the autopilot".
    explicit TouchRecorder(const std::string& session);

    void frame_sampled(uint64_t number, const SwapPosition& position, const ScreenTouch& touch);
    bool write(const std::string& path, std::string& error) const;

    // The script as write() would write it.
    std::string script() const;

  private:
    void add_line(uint64_t number, const SwapPosition& position, const char* action);

    std::string text_;
    ScreenTouch last_;
    uint64_t last_number_ = 0;    // the last frame told
    SwapPosition last_position_;  // ... and what it showed; swap 0 before the first frame
};

}  // namespace novixemu
