/*
 * Writes shown frames as PNG files, chosen by the run's capture settings, and takes screenshots on
 * request. When stages are captured, frame_shown also keeps a copy of the latest frame, so that
 * run_ended can write it if it has no file yet.
 */
#include "frontends/frame_capture.h"

#include <cinttypes>
#include <cstdio>

#include "frontends/png_capture.h"
#include "frontends/touch_feed.h"
#include "platform/paths.h"

namespace novixemu {
namespace {

std::string numbered_file(const char* prefix, uint64_t number) {
    char name[48];
    // Zero padding makes names sort by number up to 999999: 42 gives "frame-000042.png".
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 ".png", prefix, number);
    return name;
}

}  // namespace

FrameCapture::FrameCapture(const RunSettings& run) : run_(run) {}

void FrameCapture::frame_shown(const Frame& frame, uint64_t number, const std::string& stage) {
    if (run_.capture_dir.empty())
        return;
    bool written = false;
    if (capture_selected(run_, number))
        written = write(platform::path_in_folder(run_.capture_dir, numbered_file("frame", number)),
                        frame);
    if (run_.capture_selection == NOVIXEMU_CAPTURE_STAGES) {
        if (!stage.empty()) {
            // write stands before the "||" so that the stage file is made even when the numbered
            // one already was.
            written = write(platform::path_in_folder(run_.capture_dir,
                                                     TouchFeed::stage_file_name(number, stage)),
                            frame) ||
                      written;
        }
        if (!last_)
            last_ = std::make_unique<Frame>();
        *last_ = frame;
        // The copy, its number and its written flag change together, since run_ended reads all
        // three.
        last_number_ = number;
        last_written_ = written;
    }
}

void FrameCapture::run_ended() {
    if (last_ && !last_written_)
        write(platform::path_in_folder(run_.capture_dir, numbered_file("frame", last_number_)),
              *last_);
}

std::string FrameCapture::screenshot(const Frame& frame, uint64_t number) {
    // Screenshots work without a capture folder, going to the current one. An empty result means
    // the write failed.
    const std::string dir = run_.capture_dir.empty() ? std::string(".") : run_.capture_dir;
    std::string path = platform::path_in_folder(dir, numbered_file("screenshot", number));
    return write(path, frame) ? path : std::string();
}

bool FrameCapture::write(const std::string& path, const Frame& frame) {
    std::string error;
    if (write_frame_png(path, frame, error)) {
        ++files_;
        return true;
    }
    // Only the first failure is printed; later frames are still tried.
    if (!failed_)
        std::fprintf(stderr, "novixemu: cannot write a captured frame: %s\n", error.c_str());
    failed_ = true;
    return false;
}

}  // namespace novixemu
