// What a run does, as the library resolved it from the caller's record (library/settings.h): the
// session's input, fixed for the run. It is in the session's own terms: the record's codes
// (NOVIXEMU_TOUCH_*, NOVIXEMU_CAPTURE_*, the flag bits) stay with the library, which translates
// them, so the session depends on nothing above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace novixemu {

// Where a run's touches come from.
enum class TouchSource : uint8_t {
    None,       // nothing ever touches
    Person,     // the front end's mouse or pointer, when a person sits at it
    Autopilot,  // the built-in autopilot
    Script,     // the touch script at touch_script_path
};

// Which displayed frames the capture folder gets as PNG files.
enum class CaptureSelection : uint8_t {
    None,
    All,
    Every,   // every capture_every-th frame
    List,    // the frame numbers in capture_frames
    Stages,  // one frame per autopilot stage
};

struct RunSettings {
    bool fast = false;            // the run's speed: fast (headless only), else realtime
    bool panel_touches = true;    // the panel reports touches at all
    bool bus_timing = false;      // bytes paced like the chip's serial link
    bool idle_wait = true;        // a polling read waits for a change (core/poll_wait.h)
    bool status_overlay = false;  // the front end shows the run's status over the panel
    bool frame_captures = false;  // frames are recorded for frame captures (.vcap)
    uint32_t boot_ms = 20;
    TouchSource touch_source = TouchSource::None;
    uint32_t scale = 0;
    uint64_t frame_limit = 0;  // 0: none
    bool print_stats = false;
    CaptureSelection capture_selection = CaptureSelection::None;
    uint32_t capture_every = 60;
    std::vector<uint64_t> capture_frames;  // CaptureSelection::List, ascending
    std::string capture_dir;               // empty: no capture
    std::string trace_path;                // empty: no trace
    std::string touch_script_path;
    std::string record_path;        // empty: no GIF recording
    std::string touch_record_path;  // empty: no touch recording
    // The library's release, as the statistics line and every frame capture name it.
    const char* release = "";
    void (*idle_callback)() = nullptr;
};

}  // namespace novixemu
