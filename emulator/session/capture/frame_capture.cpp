/*
 * Turns displayed frames into PNG files. Chosen frames and stages pass from frame_shown() to the
 * capture queue, while screenshot() writes its own file before it returns. A `stages` run also
 * holds its newest frame until run_ended(), which queues it if no stage file has it and then waits
 * for the queue, so no frame may follow run_ended().
 */
#include "session/capture/frame_capture.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/paths.h"
#include "session/capture/file_writer.h"
#include "session/touch/touch_feed.h"

namespace novixemu {
namespace {

// Six digits are a minimum width: 42 gives 000042, and 1234567 keeps its seven digits.
std::string numbered_file(const char* prefix, uint64_t number) {
    char name[48];
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 ".png", prefix, number);
    return name;
}

}  // namespace

bool capture_selected(const RunSettings& run, uint64_t frame) {
    switch (run.capture_selection) {
        case CaptureSelection::All:
            return true;
        case CaptureSelection::Every:
            // Needs a non-zero capture_every; with 10, frames 10, 20 and 30 are chosen.
            return frame % run.capture_every == 0;
        case CaptureSelection::List:
            // The binary search needs capture_frames in ascending order.
            return std::binary_search(run.capture_frames.begin(), run.capture_frames.end(), frame);
        // Stages ends here, since frame_shown() handles it by stage name.
        default:
            return false;
    }
}

FrameCapture::FrameCapture(const RunSettings& run) : run_(run) {}

void FrameCapture::frame_shown(const Frame& frame, uint64_t number, const std::string& stage) {
    if (run_.capture_dir.empty())
        return;
    bool written = false;
    if (capture_selected(run_, number))
        written = queue(platform::path_in_folder(run_.capture_dir, numbered_file("frame", number)),
                        frame);
    if (run_.capture_selection == CaptureSelection::Stages) {
        if (!stage.empty()) {
            // queue() stands left of the || so that it runs whatever `written` holds.
            written = queue(platform::path_in_folder(run_.capture_dir,
                                                     TouchFeed::stage_file_name(number, stage)),
                            frame) ||
                      written;
        }
        // Allocated once, and only in a `stages` run.
        if (!last_)
            last_ = std::make_unique<Frame>();
        *last_ = frame;
        last_number_ = number;
        last_written_ = written;
    }
}

void FrameCapture::run_ended() {
    if (last_ && !last_written_)
        queue(platform::path_in_folder(run_.capture_dir, numbered_file("frame", last_number_)),
              *last_);
    // Must follow the last queue() call; a worker's failure may only be known after this wait.
    queue_.finish();
    if (queue_.failed())
        say_failure(queue_.error());
}

std::string FrameCapture::screenshot(const Frame& frame, uint64_t number) {
    std::string path = platform::path_in_folder(folder_for_key_outputs(run_.capture_dir),
                                                numbered_file("screenshot", number));
    std::string error;
    if (write_frame_png("the screenshot", path, frame, error)) {
        ++screenshots_;
        return path;
    }
    screenshot_failed_ = true;
    say_failure(error);
    return {};
}

bool FrameCapture::queue(const std::string& path, const Frame& frame) {
    const bool queued = queue_.queue(path, frame);
    if (queue_.failed())
        say_failure(queue_.error());
    return queued;
}

void FrameCapture::say_failure(const std::string& error) {
    if (!failure_.empty())
        return;
    failure_ = error;
    std::fprintf(stderr, "novixemu: %s\n", error.c_str());
}

}  // namespace novixemu
