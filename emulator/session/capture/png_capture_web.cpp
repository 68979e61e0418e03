// PNG capture in the page: there is no file system a person could open, so the page offers its
// screenshot button instead (the canvas's own PNG) and refuses a capture with one line; a run
// that asked for one ends with status 3, as one whose files cannot be written does.
#include "session/capture/png_capture.h"

namespace novixemu {
namespace {

std::string refusal(const std::string& path) {
    return path + ": the page writes no PNG files: use its screenshot button";
}

}  // namespace

bool write_frame_png(const std::string&, const std::string& path, const Frame&,
                     std::string& error) {
    error = refusal(path);
    return false;
}

PngCaptureQueue::PngCaptureQueue() = default;
PngCaptureQueue::~PngCaptureQueue() = default;

bool PngCaptureQueue::queue(const std::string& path, const Frame&) {
    std::lock_guard lock(mutex_);
    if (error_.empty())
        error_ = refusal(path);
    return false;
}

void PngCaptureQueue::finish() {}

}  // namespace novixemu
