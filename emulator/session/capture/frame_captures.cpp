#include "session/capture/frame_captures.h"

#include <novixemu.h>

#include <cinttypes>
#include <cstdio>

#include "platform/paths.h"
#include "session/capture/output_file.h"
#include "session/printable_excerpt.h"
#include "session/touch/touch_feed.h"

namespace novixemu {
namespace {

std::string numbered(const char* prefix, uint64_t number) {
    char name[48];
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 "%s", prefix, number,
                  inspect::CAPTURE_EXTENSION);
    return name;
}

// The stage's file name, with the capture's extension for the PNG's.
std::string stage_name(uint64_t number, const std::string& stage) {
    std::string name = TouchFeed::stage_file_name(number, stage);
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + inspect::CAPTURE_EXTENSION;
}

}  // namespace

FrameCaptures::FrameCaptures(Chip& chip, const RunSettings& run)
    : chip_(chip), run_(run), selected_frames_((run.flags & NOVIXEMU_FLAG_FRAME_CAPTURES) != 0) {}

std::string FrameCaptures::folder() const {
    return run_.capture_dir.empty() ? std::string(".") : run_.capture_dir;
}

void FrameCaptures::request(std::function<void(const std::string&)> written) {
    requested_ = std::move(written);
    request_pending_ = true;
    chip_.record_next_frame();
}

void FrameCaptures::frame_shown(uint64_t number, const std::string& stage,
                                const ScreenTouch& touch) {
    const Chip::FaultState fault = chip_.fault_state();
    if (fault.faults > faults_seen_) {
        faults_seen_ = fault.faults;
        fault_ = chip_.last_fault();
    }
    const FrameRecord* record = chip_.frame_record();
    if (!record)
        return;
    if (fault_ && record->frame > fault_->frame) {
        std::string path;
        if (write(numbered("fault", number), *record, touch, fault_, selected_frames_, &path)) {
            fault_path_ = path;
            std::fprintf(stderr,
                         "novixemu: coprocessor fault: the frame on the panel is captured in %s\n",
                         printable_excerpt(path).c_str());
        }
        fault_.reset();
    }
    if (request_pending_) {
        request_pending_ = false;
        std::string path;
        const bool ok = write(numbered("capture", number), *record, touch, {}, true, &path);
        if (requested_)
            requested_(ok ? path : std::string());
    }
    if (!selected_frames_)
        return;
    bool written = false;
    if (capture_selected(run_, number))
        written = write(numbered("frame", number), *record, touch, {}, true, nullptr);
    if (run_.capture_selection == NOVIXEMU_CAPTURE_STAGES) {
        if (!stage.empty())
            written =
                write(stage_name(number, stage), *record, touch, {}, true, nullptr) || written;
        last_ = *record;
        last_touch_ = touch;
        last_written_ = written;
    }
}

void FrameCaptures::run_ended() {
    if (last_ && !last_written_)
        write(numbered("frame", last_->frame), *last_, last_touch_, {}, true, nullptr);
    last_.reset();
    if (fault_) {
        std::fprintf(stderr,
                     "novixemu: coprocessor fault: no frame was shown after it, so none "
                     "is captured\n");
        fault_.reset();
    }
}

bool FrameCaptures::write(const std::string& name, const FrameRecord& record,
                          const ScreenTouch& touch, const std::optional<FaultRecord>& fault,
                          bool asked_for, std::string* path_written) {
    if (failed_ && asked_for)
        return false;
    inspect::Capture capture{record,
                             {int16_t(touch.x), int16_t(touch.y), touch.pressed},
                             fault,
                             NOVIXEMU_VERSION_STRING};
    const std::string path = platform::path_in_folder(folder(), name);
    std::string error;
    if (!write_output_file(path, inspect::encode_capture(capture), error)) {
        std::fprintf(stderr, "novixemu: cannot write the frame capture %s: %s\n",
                     printable_excerpt(path).c_str(), error.c_str());
        failed_ = failed_ || asked_for;
        return false;
    }
    ++files_;
    if (path_written)
        *path_written = path;
    return true;
}

}  // namespace novixemu
