// The frame captures of a run (inspect/capture_format.h): one .vcap file per frame the capture
// selection chooses while NOVIXEMU_INSPECT_CAPTURE is on, one of the frame on the panel after a
// coprocessor fault in every run, and one whenever a front end asks (a key, a button).
//
// Contract
// - Files go into the capture folder, or the current folder when the run has none:
//   frame-NNNNNN.vcap (and frame-NNNNNN-STAGE.vcap for a stage) beside the PNG of the same
//   frame, fault-NNNNNN.vcap, capture-NNNNNN.vcap for one asked for; NNNNNN the frame captured.
// - frame_shown() is called by the run loop for every frame it holds, on its thread. A fault is
//   noticed there (the fault count grew) and captured from the first recorded frame after it
//   (the coprocessor asks the display to record one as it faults); the line that says where
//   follows the fault's own line on stderr, and the summary names it again.
// - A capture asked for with request() is written from the next recorded frame; its path is
//   given to the `written` callback, for the front end's notice.
// - A file that cannot be written gives one line. It fails the run (status 3) when the capture
//   was asked for (the setting, a key); an automatic fault capture does not change the status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/chip.h"
#include "inspect/capture_format.h"
#include "library/settings.h"

namespace novixemu {

class FrameCaptures {
  public:
    FrameCaptures(Chip& chip, const RunSettings& run);

    void frame_shown(uint64_t number, const std::string& stage, const ScreenTouch& touch);
    // The end of the run: a `stages` run also keeps its last frame.
    void run_ended();
    // The next recorded frame is captured; `written` gets its path (empty if it failed).
    void request(std::function<void(const std::string&)> written);

    uint64_t files() const { return files_; }
    bool failed() const { return failed_; }
    const std::string& fault_capture() const { return fault_path_; }
    // Where the files go: the capture folder, or "." for the current folder.
    std::string folder() const;

  private:
    bool write(const std::string& name, const FrameRecord& record, const ScreenTouch& touch,
               const std::optional<FaultRecord>& fault, bool asked_for, std::string* path);

    Chip& chip_;
    const RunSettings& run_;
    const bool selected_frames_;  // NOVIXEMU_INSPECT_CAPTURE
    uint64_t faults_seen_ = 0;
    std::optional<FaultRecord> fault_;  // noticed, not yet captured
    std::function<void(const std::string&)> requested_;
    bool request_pending_ = false;
    // `stages`: the last frame held, written at the end unless a stage capture has it.
    std::optional<FrameRecord> last_;
    ScreenTouch last_touch_{};
    bool last_written_ = false;
    uint64_t files_ = 0;
    bool failed_ = false;
    std::string fault_path_;
};

}  // namespace novixemu
