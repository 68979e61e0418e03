#include "session/touch/touch_recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "session/printable_excerpt.h"

namespace novixemu {

void TouchRecorder::frame_sampled(uint64_t number, const ScreenTouch& touch) {
    char line[64];
    if (touch.pressed && !last_.pressed) {
        std::snprintf(line, sizeof line, "%" PRIu64 " press %d %d\n", number, int(touch.x),
                      int(touch.y));
    } else if (touch.pressed && (touch.x != last_.x || touch.y != last_.y)) {
        std::snprintf(line, sizeof line, "%" PRIu64 " move %d %d\n", number, int(touch.x),
                      int(touch.y));
    } else if (!touch.pressed && last_.pressed) {
        std::snprintf(line, sizeof line, "%" PRIu64 " release\n", number);
    } else {
        return;
    }
    text_ += line;
    last_ = touch;
}

bool TouchRecorder::write(const std::string& path, uint64_t last_frame, std::string& error) const {
    const std::string partial = path + ".partial";
    const std::string text = text_ + std::to_string(last_frame) + " end\n";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = f && std::fclose(f) == 0 && ok;
    if (!ok) {
        error = printable_excerpt(path) + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = printable_excerpt(path) + ": " + ec.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace novixemu
