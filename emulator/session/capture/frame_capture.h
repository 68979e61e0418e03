// The PNG files of a run: the frames its capture selection chooses, the autopilot's stages, the
// last frame of a `stages` run, and screenshots.
//
// Contract
// - Files go into the capture folder: frame-NNNNNN.png for a chosen frame, frame-NNNNNN-STAGE.png
//   for a stage, screenshot-NNNNNN.png (where folder_for_key_outputs() says, file_writer.h),
//   NNNNNN the displayed frame's number.
// - Chosen frames and stages go through the capture queue (png_capture.h), written on its worker
//   threads in order; a screenshot is written at once, so that its path can be printed.
// - A file that cannot be written is reported once, on stderr, and makes failed() true; after it
//   the queue writes nothing more. run_ended() waits until every queued file is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/chip_face.h"
#include "session/capture/png_capture.h"
#include "session/run_settings.h"

namespace novixemu {

// Whether the run's capture selection writes frame `frame` (counted from 1) as frame-NNNNNN.png.
bool capture_selected(const RunSettings& run, uint64_t frame);

class FrameCapture {
  public:
    explicit FrameCapture(const RunSettings& run);

    // A frame the run loop holds, with the stage the touch driver named for it (may be empty).
    void frame_shown(const Frame& frame, uint64_t number, const std::string& stage);
    // The end of the run: a `stages` run also keeps its last frame.
    void run_ended();
    // The path written, or empty when the file could not be written.
    std::string screenshot(const Frame& frame, uint64_t number);

    uint64_t files() const { return queue_.files_written() + screenshots_; }
    bool failed() const { return queue_.failed() || screenshot_failed_; }

  private:
    bool queue(const std::string& path, const Frame& frame);
    void say_failure(const std::string& error);

    const RunSettings& run_;
    PngCaptureQueue queue_;
    uint64_t screenshots_ = 0;
    bool screenshot_failed_ = false;
    bool failure_said_ = false;
    std::unique_ptr<Frame> last_;  // `stages`: the last frame shown
    uint64_t last_number_ = 0;
    bool last_written_ = false;
};

}  // namespace novixemu
