// What a run does, as the library resolved it from the caller's record (library/settings.h): the
// session's input, fixed for the run.
#pragma once

#include <novixemu.h>

#include <cstdint>
#include <string>
#include <vector>

namespace novixemu {

struct RunSettings {
    bool fast = false;  // the run's speed: fast (headless only), else realtime
    uint32_t flags = 0;
    uint32_t idle_mode = NOVIXEMU_IDLE_WAIT;
    uint32_t boot_ms = 20;
    uint32_t touch_source = NOVIXEMU_TOUCH_NONE;
    uint32_t scale = 0;
    uint64_t frame_limit = 0;  // 0: none
    bool print_stats = false;
    uint32_t capture_selection = NOVIXEMU_CAPTURE_NONE;
    uint32_t capture_every = 60;
    std::vector<uint64_t> capture_frames;  // NOVIXEMU_CAPTURE_LIST, ascending
    std::string capture_dir;               // empty: no capture
    std::string trace_path;                // empty: no trace
    std::string touch_script_path;
    std::string record_path;        // empty: no GIF recording
    std::string touch_record_path;  // empty: no touch recording
    void (*idle_callback)() = nullptr;
};

}  // namespace novixemu
