// The frame captures of a run (core/capture_file.h): one .vcap file per frame the capture
// selection chooses while NOVIXEMU_INSPECT_CAPTURE is on, one of the frame that was on the panel
// when the coprocessor faulted in every run, and one whenever a front end asks (a key, a button).
//
// Contract
// - Files go into the capture folder, or the current folder when the run has none:
//   frame-NNNNNN.vcap (and frame-NNNNNN-STAGE.vcap for a stage) beside the PNG of the same
//   frame, fault-NNNNNN.vcap; NNNNNN the frame captured. One asked for, capture-NNNNNN.vcap,
//   goes where a key's screenshot goes (folder_for_key_outputs, file_writer.h).
//   Each is written whole through the one file writer (file_writer.h).
// - frame_shown() is called by the run loop for every frame it holds, on its thread. A fault is
//   noticed there (the fault count grew), and at the run's end; its capture is of the frame that
//   was on the panel as the faulting command ran, which the coprocessor recorded before the fault
//   counted (ChipFace::fault_capture), NNNNNN that frame's number. The line that says where
//   follows the fault's own line on stderr, and the summary names it again.
// - A capture asked for with request() is written from the next recorded frame; its path is
//   given to the `written` callback, or, when it could not be written, an empty path and the
//   line said on stderr, for the front end's notice.
// - A file that cannot be written gives one line. It fails the run (status 3) when the capture
//   was asked for (the setting, a key); an automatic fault capture does not change the status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chip_face.h"
#include "session/run_settings.h"

namespace novixemu {

class FrameCaptures {
  public:
    FrameCaptures(ChipFace& chip, const RunSettings& run);

    void frame_shown(uint64_t number, const std::string& stage);
    // The end of the run: a `stages` run also keeps its last frame.
    void run_ended();
    // The next recorded frame is captured; `written` gets its path, or an empty path and why.
    using Written = std::function<void(const std::string& path, const std::string& error)>;
    void request(Written written);
    // A request written at once from the frame in hand, `number`, when that frame was recorded
    // (a paused run's frame frozen for the inspector): true if it was.
    bool capture_held(uint64_t number);

    uint64_t files() const { return files_; }
    bool failed() const { return failed_; }
    const std::string& fault_capture() const { return fault_path_; }
    // Where the files go: the capture folder, or "." for the current folder.
    std::string folder() const;

  private:
    void write_requested(uint64_t number);
    // A fault counted since the last look: its capture written.
    void capture_new_fault();
    // Into `in`, or folder() when it is empty.
    bool write(const std::string& name, const std::vector<uint8_t>& capture, bool asked_for,
               std::string* path, const std::string& in = {});

    ChipFace& chip_;
    const RunSettings& run_;
    const bool selected_frames_;  // NOVIXEMU_INSPECT_CAPTURE
    uint64_t faults_seen_ = 0;
    Written requested_;
    std::string error_;  // the last file's line, when it could not be written
    bool request_pending_ = false;
    // `stages`: the last frame held, written at the end unless a stage capture has it.
    std::vector<uint8_t> last_;
    uint64_t last_number_ = 0;
    bool last_written_ = false;
    uint64_t files_ = 0;
    bool failed_ = false;
    std::string fault_path_;
};

}  // namespace novixemu
