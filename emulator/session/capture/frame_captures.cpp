/*
 * Writes recorded frames of the chip as .vcap files, for three reasons: the capture selection, a
 * front end's request and a coprocessor fault. The run loop drives it through frame_shown(), which
 * looks for a new fault, then serves a pending request, then the selection; run_ended() finishes a
 * `stages` run and looks for a fault once more. All files pass through write(), which keeps the
 * file count and the failure state.
 */
#include "session/capture/frame_captures.h"

#include <cinttypes>
#include <cstdio>

#include "platform/paths.h"
#include "session/capture/file_writer.h"
#include "session/capture/frame_capture.h"
#include "session/printable_excerpt.h"
#include "session/touch/touch_feed.h"

namespace novixemu {
namespace {

constexpr const char* FRAME_CAPTURE = "the frame capture";
constexpr const char* EXTENSION = ".vcap";  // as core/capture_file.h names it

std::string numbered(const char* prefix, uint64_t number) {
    char name[48];
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 "%s", prefix, number, EXTENSION);
    return name;
}

// The stage's file name, with the capture's extension for the PNG's.
std::string stage_name(uint64_t number, const std::string& stage) {
    std::string name = TouchFeed::stage_file_name(number, stage);
    // Only the last dot counts, so a dot inside the stage name stays: frame-000120-menu.png
    // becomes frame-000120-menu.vcap.
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + EXTENSION;
}

}  // namespace

// Both references are kept, so the chip and the settings must outlive this object.
FrameCaptures::FrameCaptures(ChipFace& chip, const RunSettings& run)
    : chip_(chip), run_(run), selected_frames_(run.frame_captures) {}

std::string FrameCaptures::folder() const {
    return run_.capture_dir.empty() ? std::string(".") : run_.capture_dir;
}

// One request is held at a time: a second one made before a recorded frame arrives replaces the
// first callback.
void FrameCaptures::request(Written written) {
    requested_ = std::move(written);
    request_pending_ = true;
    chip_.record_next_frame();
}

bool FrameCaptures::capture_held(uint64_t number) {
    // Without a recorded frame the request stays pending, and frame_shown() serves it later.
    if (!request_pending_ || !chip_.frame_recorded())
        return false;
    write_requested(number);
    return true;
}

void FrameCaptures::write_requested(uint64_t number) {
    request_pending_ = false;
    std::string path;
    // Asked for by a key or a button: where a key's screenshot goes.
    const bool ok = write(numbered("capture", number), chip_.frame_capture(run_.release), true,
                          &path, folder_for_key_outputs(run_.capture_dir));
    // `path` is filled only on success, and error_ was set by the write() that just failed, so the
    // callback gets exactly one of the two.
    if (requested_)
        requested_(ok ? path : std::string(), ok ? std::string() : error_);
}

void FrameCaptures::capture_new_fault() {
    const FaultState fault = chip_.fault_state();
    if (fault.faults == faults_seen_)
        return;
    // Noted before the capture is tried, so a count is handled once even if nothing can be
    // written. Several faults between two looks, say a count going from 2 to 4, give one file.
    faults_seen_ = fault.faults;
    const std::vector<uint8_t> capture = chip_.fault_capture(run_.release);
    if (capture.empty()) {
        std::fprintf(stderr,
                     "novixemu: coprocessor fault: no frame was on the panel yet, so none "
                     "is captured\n");
        return;
    }
    std::string path;
    // With selected_frames_ off this counts as not asked for, and a failed write then leaves
    // failed() as it was.
    if (write(numbered("fault", fault.since_frame), capture, selected_frames_, &path)) {
        fault_path_ = path;
        std::fprintf(stderr,
                     "novixemu: coprocessor fault: the frame on the panel is captured in %s\n",
                     printable_excerpt(path).c_str());
    }
}

void FrameCaptures::frame_shown(uint64_t number, const std::string& stage) {
    // Comes before the frame_recorded() test, so that a fault is noticed on unrecorded frames too.
    capture_new_fault();
    if (!chip_.frame_recorded())
        return;
    if (request_pending_)
        write_requested(number);
    if (!selected_frames_)
        return;
    const bool chosen = capture_selected(run_, number);
    const bool stage_kept = run_.capture_selection == CaptureSelection::Stages;
    if (!chosen && !stage_kept)
        return;
    const std::vector<uint8_t> capture = chip_.frame_capture(run_.release);
    bool written = chosen && write(numbered("frame", number), capture, true, nullptr);
    if (stage_kept) {
        // write() stands left of the || so that the stage file is tried whatever `written` holds.
        if (!stage.empty())
            written = write(stage_name(number, stage), capture, true, nullptr) || written;
        last_ = capture;
        last_number_ = number;
        last_written_ = written;
    }
}

void FrameCaptures::run_ended() {
    // An empty last_ means that no frame was held; a frame already saved under its stage name is
    // not written twice.
    if (!last_.empty() && !last_written_)
        write(numbered("frame", last_number_), last_, true, nullptr);
    last_.clear();
    // A fault after the last frame the loop saw (the display off since, or the run ending).
    capture_new_fault();
}

bool FrameCaptures::write(const std::string& name, const std::vector<uint8_t>& capture,
                          bool asked_for, std::string* path_written, const std::string& in) {
    // After one asked-for file has failed, later asked-for ones are refused without touching the
    // disk. Automatic captures are still tried.
    if (failed_ && asked_for) {
        error_ = "the frame capture is not written: an output of this run could not be";
        std::fprintf(stderr, "novixemu: %s\n", error_.c_str());
        return false;
    }
    const std::string path = platform::path_in_folder(in.empty() ? folder() : in, name);
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(capture.data()), capture.size());
    if (!write_file(FRAME_CAPTURE, path, bytes, error)) {
        std::fprintf(stderr, "novixemu: %s\n", error.c_str());
        error_ = error;
        // Once set it stays set for the run.
        failed_ = failed_ || asked_for;
        return false;
    }
    ++files_;
    if (path_written)
        *path_written = path;
    return true;
}

}  // namespace novixemu
