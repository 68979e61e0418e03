/*
 * Passes presses and drags straight to the chip, but holds back a release until press_sampled_
 * says that a frame has seen the press.
 */
#include "session/touch/person_touch.h"

namespace novixemu {

void PersonTouch::touch(const ScreenTouch& t) {
    if (t.pressed) {
        // A press while a quick click's release waits continues that click's touch.
        if (!touch_.pressed)
            press_sampled_ = false;
        release_pending_ = false;
        touch_ = t;
        chip_.set_touch(t.x, t.y, true);
        return;
    }
    if (!touch_.pressed || release_pending_)
        return;
    if (!press_sampled_) {
        release_pending_ = true;
        return;
    }
    touch_.pressed = false;
    chip_.set_touch(touch_.x, touch_.y, false);
}

void PersonTouch::frame_held(const ScreenTouch& sampled) {
    // A frame that sampled the panel before the press does not count, or the waiting release would
    // still hide the click.
    if (!touch_.pressed || !sampled.pressed)
        return;
    press_sampled_ = true;
    if (release_pending_) {
        release_pending_ = false;
        touch_.pressed = false;
        chip_.set_touch(touch_.x, touch_.y, false);
    }
}

}  // namespace novixemu
