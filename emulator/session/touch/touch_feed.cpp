/*
 * Picks a driver from the run's touch source, then links it to the chip: what the held frame shows
 * goes into the driver's step, and the touch that comes back is set on the chip for the next
 * frame. Without a driver the chip's touch is left alone, so a person's touches are not
 * overwritten.
 */
#include "session/touch/touch_feed.h"

#include <cinttypes>
#include <cstdio>

#include "session/touch/autopilot.h"
#include "session/touch/touch_script.h"

namespace novixemu {

bool check_touch_input(const RunSettings& run, std::string& error) {
    if (run.touch_source != TouchSource::Script)
        return true;
    TouchScriptParse p = load_touch_script(run.touch_script_path);
    if (!p.script)
        error = p.error;
    return p.script.has_value();
}

TouchFeed::TouchFeed(ChipFace& chip, const RunSettings& run) : chip_(chip) {
    if (run.touch_source == TouchSource::Autopilot) {
        driver_ = std::make_unique<Autopilot>();
    } else if (run.touch_source == TouchSource::Script) {
        // Checked before the run started; read again here so the run owns what it plays.
        TouchScriptParse p = load_touch_script(run.touch_script_path);
        if (p.script)
            driver_ = std::make_unique<TouchScriptPlayer>(std::move(*p.script));
    }
}

void TouchFeed::before_first_frame() {
    if (!driver_)
        return;
    // No frame has been shown yet, so the driver gets nullptr and the number of the frame to come.
    TouchStep s = driver_->step(chip_.frame_number() + 1, nullptr);
    chip_.set_touch(s.touch.x, s.touch.y, s.touch.pressed);
}

TouchStep TouchFeed::after_frame() {
    if (!driver_)
        return {};
    ShownFrame shown;
    shown.number = chip_.frame_number();
    // Points at the chip's own frame, so the driver may use it only during this step.
    shown.frame = &chip_.frame();
    shown.position = chip_.frame_position();
    shown.calibration_target = chip_.shown_calibration_target();
    shown.logo_frame = chip_.shown_logo_frame();
    TouchStep s = driver_->step(shown.number + 1, &shown);
    chip_.set_touch(s.touch.x, s.touch.y, s.touch.pressed);
    return s;
}

std::string TouchFeed::stage_file_name(uint64_t frame_number, const std::string& stage) {
    char name[96];
    // The padding is a minimum width: frame 42 at stage title gives frame-000042-title.png, and
    // longer numbers keep all their digits.
    std::snprintf(name, sizeof name, "frame-%06" PRIu64 "-%s.png", frame_number, stage.c_str());
    return name;
}

}  // namespace novixemu
