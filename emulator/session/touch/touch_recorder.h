// The touches of a session written as a touch script (touch_script.h) that plays it again.
//
// Contract
// - The script's first line, a comment, says what was recorded: a window session, or a
//   headless run and where its touches came from.
// - frame_sampled() is told, for every displayed frame in order, the touch that frame sampled.
//   A change becomes one line in that frame: press X Y when the finger goes down, move X Y when
//   it slides, release when it lifts. Replayed, each line acts in the same frame, so the panel
//   reports the same touches at the same frames.
// - write() adds "N end" for the last frame shown (the replay ends where the session did) and
//   writes the script with the one file writer (file_writer.h). False with one line in
//   `error`; then no file is left.
#pragma once

#include <cstdint>
#include <string>

#include "core/chip_face.h"

namespace novixemu {

class TouchRecorder {
  public:
    // `session` says whose touches these are, for the script's first line: "a window session",
    // "a headless run, touched by the autopilot".
    explicit TouchRecorder(const std::string& session)
        : text_("# touches of " + session + ": frame, action\n") {}

    void frame_sampled(uint64_t number, const ScreenTouch& touch);
    bool write(const std::string& path, uint64_t last_frame, std::string& error) const;

    const std::string& script() const { return text_; }

  private:
    std::string text_;
    ScreenTouch last_;
};

}  // namespace novixemu
