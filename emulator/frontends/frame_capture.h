// The PNG files of a run: the frames its capture selection chooses, the autopilot's stages, the
// last frame of a `stages` run, and screenshots.
//
// Contract
// - Files go into the capture folder: frame-NNNNNN.png for a chosen frame, frame-NNNNNN-STAGE.png
//   for a stage, screenshot-NNNNNN.png (in the working folder when there is no capture folder),
//   NNNNNN the displayed frame's number.
// - A file that cannot be written is reported once, on stderr, and makes failed() true; the run
//   goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/chip.h"
#include "library/settings.h"

namespace novixemu {

class FrameCapture {
  public:
    explicit FrameCapture(const RunSettings& run);

    // A frame the run loop holds, with the stage the touch driver named for it (may be empty).
    void frame_shown(const Frame& frame, uint64_t number, const std::string& stage);
    // The end of the run: a `stages` run also keeps its last frame.
    void run_ended();
    // The path written, or empty when the file could not be written.
    std::string screenshot(const Frame& frame, uint64_t number);

    uint64_t files() const { return files_; }
    bool failed() const { return failed_; }

  private:
    bool write(const std::string& path, const Frame& frame);

    const RunSettings& run_;
    uint64_t files_ = 0;
    bool failed_ = false;
    std::unique_ptr<Frame> last_;  // `stages`: the last frame shown
    uint64_t last_number_ = 0;
    bool last_written_ = false;
};

}  // namespace novixemu
