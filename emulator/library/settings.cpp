#include "library/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/process.h"

namespace novixemu {
namespace {

constexpr size_t PATH_CAPACITY = 4096;

// The record's strings: one static buffer per field, never freed (see settings.h).
char touch_script_storage[PATH_CAPACITY];
char capture_dir_storage[PATH_CAPACITY];
char trace_path_storage[PATH_CAPACITY];
char frame_list_storage[PATH_CAPACITY];

bool parse_whole(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

bool bad(std::string& error, const char* name, std::string_view value,
         const std::string& expected) {
    error = std::string(name) + "=" + std::string(value) + ": expected " + expected;
    return false;
}

bool keep(char* storage, std::string_view value, const char*& field, std::string& error,
          const char* name) {
    if (value.size() >= PATH_CAPACITY) {
        return bad(error, name, value.substr(0, 40), "a path shorter than 4096 bytes");
    }
    std::memcpy(storage, value.data(), value.size());
    storage[value.size()] = 0;
    field = storage;
    return true;
}

// A regular file that this process can open for reading.
bool readable_file(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

const char* default_capture_dir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string dir =
        (base / ("novixemu-frames-" + std::to_string(platform::process_id()))).string();
    std::snprintf(capture_dir_storage, PATH_CAPACITY, "%s", dir.c_str());
    return capture_dir_storage;
}

}  // namespace

bool parse_frame_list(std::string_view text, std::vector<uint64_t>& frames) {
    frames.clear();
    while (true) {
        size_t comma = text.find(',');
        uint64_t n = 0;
        if (!parse_whole(text.substr(0, comma), UINT32_MAX, n) || n == 0)
            return false;
        frames.push_back(n);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    std::sort(frames.begin(), frames.end());
    return true;
}

bool fill_defaults(EmulatorParams& p, bool auto_gets_window, const EnvironmentLookup& env,
                   std::string& error) {
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    auto get = [&](const char* name) -> std::string_view {
        const char* v = env(name);
        return v ? std::string_view(v) : std::string_view();
    };

    p.flags = NOVIXEMU_FLAGS_DEFAULT;
    p.frontend = NOVIXEMU_FRONTEND_AUTO;
    if (std::string_view v = get("NOVIXEMU_FRONTEND"); !v.empty()) {
        if (v == "auto") {
            p.frontend = NOVIXEMU_FRONTEND_AUTO;
        } else if (v == "window") {
            p.frontend = NOVIXEMU_FRONTEND_WINDOW;
        } else if (v == "headless") {
            p.frontend = NOVIXEMU_FRONTEND_HEADLESS;
        } else {
            return bad(error, "NOVIXEMU_FRONTEND", v, "auto, window or headless");
        }
    }
    bool window = p.frontend == NOVIXEMU_FRONTEND_WINDOW ||
                  (p.frontend == NOVIXEMU_FRONTEND_AUTO && auto_gets_window);
    p.scale = 0;
    p.speed = window ? NOVIXEMU_SPEED_REALTIME : NOVIXEMU_SPEED_FAST;
    p.touch_source = window ? NOVIXEMU_TOUCH_MOUSE : NOVIXEMU_TOUCH_AUTOPILOT;
    p.print_stats = window ? 0 : 1;
    p.capture_every = 60;
    p.capture_dir =
        p.frontend == NOVIXEMU_FRONTEND_AUTO && !window ? default_capture_dir() : nullptr;

    if (std::string_view v = get("NOVIXEMU_SCALE"); !v.empty()) {
        uint64_t n = 0;
        if (!parse_whole(v, 8, n) || n < 1) {
            return bad(error, "NOVIXEMU_SCALE", v, "a whole number from 1 to 8");
        }
        p.scale = uint32_t(n);
    }
    if (std::string_view v = get("NOVIXEMU_SPEED"); !v.empty()) {
        if (v == "realtime") {
            p.speed = NOVIXEMU_SPEED_REALTIME;
        } else if (v == "fast" && p.frontend != NOVIXEMU_FRONTEND_WINDOW) {
            p.speed = NOVIXEMU_SPEED_FAST;
        } else if (v == "fast") {
            return bad(error, "NOVIXEMU_SPEED", v,
                       "realtime with NOVIXEMU_FRONTEND=window (fast runs headless only)");
        } else {
            return bad(error, "NOVIXEMU_SPEED", v, "realtime or fast");
        }
    }
    if (std::string_view v = get("NOVIXEMU_TOUCH"); !v.empty()) {
        if (v == "auto") {
            p.touch_source = NOVIXEMU_TOUCH_AUTOPILOT;
        } else if (v == "none") {
            p.touch_source = NOVIXEMU_TOUCH_NONE;
        } else {
            if (!readable_file(std::string(v))) {
                return bad(error, "NOVIXEMU_TOUCH", v,
                           "auto, none or the path of a readable touch script");
            }
            if (!keep(touch_script_storage, v, p.touch_script_path, error, "NOVIXEMU_TOUCH")) {
                return false;
            }
            p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
        }
    }
    if (std::string_view v = get("NOVIXEMU_CAPTURE"); !v.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(std::string(v), ec) &&
            !std::filesystem::is_directory(std::string(v), ec)) {
            return bad(error, "NOVIXEMU_CAPTURE", v, "a folder (this path is a file)");
        }
        if (!keep(capture_dir_storage, v, p.capture_dir, error, "NOVIXEMU_CAPTURE"))
            return false;
    }
    p.capture_selection = p.touch_source == NOVIXEMU_TOUCH_AUTOPILOT ? NOVIXEMU_CAPTURE_STAGES
                                                                     : NOVIXEMU_CAPTURE_EVERY;
    if (std::string_view v = get("NOVIXEMU_CAPTURE_FRAMES"); !v.empty()) {
        const char* expected = "all, every:N (N from 1), stages, or frame numbers such as 120,300";
        std::vector<uint64_t> frames;
        uint64_t n = 0;
        if (v == "all") {
            p.capture_selection = NOVIXEMU_CAPTURE_ALL;
        } else if (v == "stages") {
            p.capture_selection = NOVIXEMU_CAPTURE_STAGES;
        } else if (v.starts_with("every:")) {
            if (!parse_whole(v.substr(6), UINT32_MAX, n) || n < 1) {
                return bad(error, "NOVIXEMU_CAPTURE_FRAMES", v, expected);
            }
            p.capture_selection = NOVIXEMU_CAPTURE_EVERY;
            p.capture_every = uint32_t(n);
        } else if (parse_frame_list(v, frames)) {
            if (!keep(frame_list_storage, v, p.capture_frame_list, error,
                      "NOVIXEMU_CAPTURE_FRAMES")) {
                return false;
            }
            p.capture_selection = NOVIXEMU_CAPTURE_LIST;
        } else {
            return bad(error, "NOVIXEMU_CAPTURE_FRAMES", v, expected);
        }
    }
    if (std::string_view v = get("NOVIXEMU_FRAMES"); !v.empty()) {
        uint64_t n = 0;
        if (!parse_whole(v, UINT32_MAX, n)) {
            return bad(error, "NOVIXEMU_FRAMES", v, "a whole number of frames, 0 for no limit");
        }
        p.frame_limit = uint32_t(n);
    }
    if (std::string_view v = get("NOVIXEMU_TRACE"); !v.empty()) {
        if (!keep(trace_path_storage, v, p.trace_path, error, "NOVIXEMU_TRACE"))
            return false;
    }
    if (std::string_view v = get("NOVIXEMU_STATS"); !v.empty()) {
        if (v == "1") {
            p.print_stats = 1;
        } else if (v == "0") {
            p.print_stats = 0;
        } else {
            return bad(error, "NOVIXEMU_STATS", v, "1 (print the statistics) or 0");
        }
    }
    return true;
}

bool resolve_run_settings(const EmulatorParams& p, bool window_available, RunSettings& run,
                          std::string& error) {
    auto field = [&](const char* name, uint32_t value, const char* expected) {
        error = std::string("EmulatorParams.") + name + " is " + std::to_string(value) +
                ": expected " + expected;
        return false;
    };
    if (p.frontend > NOVIXEMU_FRONTEND_HEADLESS) {
        return field("frontend", p.frontend, "a NOVIXEMU_FRONTEND_* value (0 to 2)");
    }
    if (p.speed > NOVIXEMU_SPEED_FAST)
        return field("speed", p.speed, "a NOVIXEMU_SPEED_* value (0 or 1)");
    if (p.touch_source > NOVIXEMU_TOUCH_SCRIPT) {
        return field("touch_source", p.touch_source, "a NOVIXEMU_TOUCH_* value (0 to 3)");
    }
    if (p.scale > 8)
        return field("scale", p.scale, "0 (automatic) or 1 to 8");
    if (p.capture_selection > NOVIXEMU_CAPTURE_STAGES) {
        return field("capture_selection", p.capture_selection,
                     "a NOVIXEMU_CAPTURE_* value (0 to 4)");
    }
    if (p.capture_selection == NOVIXEMU_CAPTURE_EVERY && p.capture_every == 0) {
        return field("capture_every", 0, "at least 1 with NOVIXEMU_CAPTURE_EVERY");
    }
    if (p.touch_source == NOVIXEMU_TOUCH_SCRIPT && !p.touch_script_path) {
        error = "EmulatorParams.touch_script_path is NULL: expected a touch script's path";
        return false;
    }
    run = RunSettings{};
    if (p.capture_selection == NOVIXEMU_CAPTURE_LIST &&
        (!p.capture_frame_list || !parse_frame_list(p.capture_frame_list, run.capture_frames))) {
        error = std::string("EmulatorParams.capture_frame_list is \"") +
                (p.capture_frame_list ? p.capture_frame_list : "(null)") +
                "\": expected frame numbers such as 120,300";
        return false;
    }
    run.window = window_available && p.frontend != NOVIXEMU_FRONTEND_HEADLESS;
    // A window always paces by the wall clock; fast is for headless runs.
    run.fast = !run.window && p.speed == NOVIXEMU_SPEED_FAST;
    run.flags = p.flags;
    run.touch_source = p.touch_source;
    run.scale = p.scale;
    run.frame_limit = p.frame_limit;
    run.print_stats = p.print_stats != 0;
    run.capture_selection = p.capture_dir ? p.capture_selection : NOVIXEMU_CAPTURE_NONE;
    run.capture_every = p.capture_every;
    if (p.capture_dir)
        run.capture_dir = p.capture_dir;
    if (p.trace_path)
        run.trace_path = p.trace_path;
    if (p.touch_script_path)
        run.touch_script_path = p.touch_script_path;
    run.idle_callback = p.idle_callback;
    return true;
}

bool capture_selected(const RunSettings& run, uint64_t frame) {
    switch (run.capture_selection) {
        case NOVIXEMU_CAPTURE_ALL:
            return true;
        case NOVIXEMU_CAPTURE_EVERY:
            return frame % run.capture_every == 0;
        case NOVIXEMU_CAPTURE_LIST:
            return std::binary_search(run.capture_frames.begin(), run.capture_frames.end(), frame);
        default:
            return false;
    }
}

}  // namespace novixemu
