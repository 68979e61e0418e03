#include "core/target_touch.h"

namespace novixemu {

void TargetTouchLog::reset() {
    std::lock_guard lock(mutex_);
    attached_.reset();
    shown_.reset();
    armed_ = false;
    last_pressed_ = false;
    press_ = {};
}

void TargetTouchLog::attach(std::optional<CalibrationTarget> target) {
    std::lock_guard lock(mutex_);
    attached_ = target;
}

void TargetTouchLog::on_swap() {
    std::lock_guard lock(mutex_);
    const uint32_t before = shown_ ? shown_->sequence : 0;
    shown_ = attached_;
    attached_.reset();
    if (shown_ && shown_->sequence != before) {
        // The frame's own sample comes after this: the touch made while the target is on
        // screen. A finger counts as already down only if the frame before it sampled one.
        armed_ = !last_pressed_;
        press_ = {};
        press_.sequence = shown_->sequence;
    }
}

void TargetTouchLog::sample(const RawTouch& raw) {
    std::lock_guard lock(mutex_);
    last_pressed_ = raw.pressed;
    if (!shown_ || press_.complete)
        return;
    if (!raw.pressed) {
        armed_ = true;
        if (press_.pressed) {
            press_.pressed = false;
            press_.complete = true;
        }
        return;
    }
    if (!armed_)
        return;
    press_.pressed = true;
    press_.sum_x += raw.x;
    press_.sum_y += raw.y;
    ++press_.samples;
}

std::optional<CalibrationTarget> TargetTouchLog::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

TargetPress TargetTouchLog::press() const {
    std::lock_guard lock(mutex_);
    return press_;
}

}  // namespace novixemu
