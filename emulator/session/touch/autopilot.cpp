/*
 * Plays a program through as a state machine that moves on displayed frame numbers alone. step()
 * first looks after the logo capture, then runs the current phase; watch() is the waiting phase,
 * which either taps a calibration target and comes back, or finds a tagged object and starts the
 * one-way path Settling, Pressing, Leaving, Sweeping, Finishing. touch_ outlives the steps and is
 * returned by each of them, so a phase changes it only to press, move or lift. phase_start_ and
 * waiting_since_ hold the frame numbers that the timeouts count from.
 */
#include "session/touch/autopilot.h"

#include <algorithm>
#include <cstdio>

#include "core/chip_face.h"

namespace novixemu {
namespace {

void set_stage(TouchStep& out, std::string name) {
    // One capture per frame; the earlier request wins, later stages come with later frames.
    if (out.stage.empty())
        out.stage = std::move(name);
}

}  // namespace

// Finds the most frequent tag first, then the box around all pixels that carry it, even when they
// lie apart. Tag 0 means untagged and is left out; on a tie the lower tag wins, because only a
// larger count replaces it.
std::optional<ScreenPoint> Autopilot::tagged_object_centre(const Frame& frame) {
    std::array<uint32_t, 256> count{};
    for (uint8_t t : frame.tag)
        ++count[t];
    uint32_t best = 0;
    for (uint32_t t = 1; t < 256; ++t) {
        // While best is still 0 the comparison is with 0, not with count[0], which is the number
        // of untagged pixels and would usually beat every object.
        if (count[t] > (best ? count[best] : 0))
            best = t;
    }
    if (best == 0)
        return std::nullopt;
    int32_t x0 = PANEL_WIDTH, y0 = PANEL_HEIGHT, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < PANEL_HEIGHT; ++y) {
        for (int32_t x = 0; x < PANEL_WIDTH; ++x) {
            if (frame.tag[size_t(y) * PANEL_WIDTH + size_t(x)] != best)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // Whole-number division rounds down: a box from x 100 to 199 has its centre at 149.
    return ScreenPoint{(x0 + x1) / 2, (y0 + y1) / 2};
}

void Autopilot::give_up(const char* what) {
    if (gave_up_)
        return;
    gave_up_ = true;
    std::fprintf(stderr, "novixemu: autopilot: %s within %u frames; ending the run\n", what,
                 WAIT_TIMEOUT);
}

TouchStep Autopilot::watch(uint64_t next, const ShownFrame& shown) {
    TouchStep out;
    const std::optional<CalibrationTarget>& target = shown.calibration_target;
    // Sequence numbers tell a new target from the one just tapped, which may stay on the panel for
    // some frames after the tap.
    if (target && target->sequence > last_tapped_sequence_) {
        // A new sequence number restarts the dwell: a target first seen at frame 100 is pressed at
        // frame 112.
        if (target_seen_sequence_ != target->sequence) {
            target_seen_sequence_ = target->sequence;
            target_seen_frame_ = next;
        }
        waiting_since_ = next;
        if (next >= target_seen_frame_ + TARGET_DWELL) {
            set_stage(out, "calibration-" + std::to_string(target->index + 1));
            touch_ = {target->point.x, target->point.y, true};
            last_tapped_sequence_ = target->sequence;
            ++taps_;
            phase_ = Phase::Tapping;
            phase_start_ = next;
        }
        return out;
    }
    // A target already tapped or a running logo shows that the program is busy, so the timeout
    // starts over and tagged objects are not looked for yet.
    if (target || shown.logo_frame) {
        waiting_since_ = next;
        return out;
    }
    if (!title_done_ && shown.frame && tagged_object_centre(*shown.frame)) {
        phase_ = Phase::Settling;
        phase_start_ = next;
        return out;
    }
    if (next > waiting_since_ + WAIT_TIMEOUT) {
        give_up(title_done_ ? "nothing happened"
                            : "no calibration target and no tagged object appeared");
        set_stage(out, "last");
        out.end = true;
    }
    return out;
}

TouchStep Autopilot::step(uint64_t next, const ShownFrame* shown) {
    TouchStep out;
    if (!shown) {
        waiting_since_ = next;
        out.touch = touch_;
        return out;
    }
    if (shown->logo_frame) {
        logo_seen_ = true;
        // The coprocessor publishes a frame's number as it hands the list over, so the picture
        // shown is that frame or the one before. The logo stands still over its last four
        // frames: from the third-last number on, the picture is the finished logo.
        if (!logo_captured_ && *shown->logo_frame + 3 >= LOGO_FRAMES) {
            logo_captured_ = true;
            set_stage(out, "logo");
        }
    } else if (logo_seen_ && !logo_captured_) {
        // The logo went away before one of its late frames was seen, so the first frame after it
        // takes the stage name.
        logo_captured_ = true;
        set_stage(out, "logo");
    }

    switch (phase_) {
        case Phase::Watch: {
            // watch() changes touch_ itself, so only its stage and end are carried over. A logo
            // capture asked for above keeps its name in this frame.
            TouchStep w = watch(next, *shown);
            if (!w.stage.empty())
                set_stage(out, w.stage);
            out.end = w.end;
            break;
        }
        // Pressed at frame 112, the touch is lifted at 118, and the wait for the next target or
        // object counts from there.
        case Phase::Tapping:
            if (next >= phase_start_ + TAP_HOLD) {
                touch_.pressed = false;
                phase_ = Phase::Watch;
                waiting_since_ = next;
            }
            break;
        case Phase::Settling:
            if (next >= phase_start_ + SETTLE) {
                // The object is looked for again because it may have moved or gone while the
                // screen settled; if it has gone, the autopilot goes back to waiting.
                std::optional<ScreenPoint> centre =
                    shown->frame ? tagged_object_centre(*shown->frame) : std::nullopt;
                if (!centre) {
                    phase_ = Phase::Watch;
                    waiting_since_ = next;
                    break;
                }
                set_stage(out, "title");
                title_done_ = true;
                touch_ = {centre->x, centre->y, true};
                phase_ = Phase::Pressing;
                phase_start_ = next;
            }
            break;
        // For a press at frame 200 the capture is asked for at 210 and the release comes at 212.
        // The capture tests for equality, so it relies on a step for every frame number.
        case Phase::Pressing:
            // The program answers a press a frame or two later: by now the button shows it.
            if (next == phase_start_ + BUTTON_HOLD - 2)
                set_stage(out, "button-pressed");
            if (next >= phase_start_ + BUTTON_HOLD) {
                touch_.pressed = false;
                phase_ = Phase::Leaving;
                phase_start_ = next;
            }
            break;
        case Phase::Leaving:
            if ((shown->frame && !tagged_object_centre(*shown->frame)) ||
                next >= phase_start_ + LEAVE_TIMEOUT) {
                phase_ = Phase::Sweeping;
                // Set ahead of the current frame: Sweeping does nothing until it is reached, which
                // gives the new screen its SETTLE frames.
                phase_start_ = next + SETTLE;
                sweep_stop_ = 0;
            }
            break;
        case Phase::Sweeping: {
            if (next < phase_start_)
                break;
            // Each step does one of three things: press at the first stop, slide towards the
            // current stop, or wait there. From 24 to 130 takes 27 steps, the last one cut to 2
            // pixels so that x lands exactly on the stop.
            const int32_t stop = SWEEP_STOPS[sweep_stop_];
            if (!touch_.pressed) {
                touch_ = {stop, SWEEP_Y, true};
                pause_until_ = next + SWEEP_PAUSE;
            } else if (touch_.x != stop) {
                touch_.x = touch_.x < stop ? std::min(stop, touch_.x + SWEEP_STEP)
                                           : std::max(stop, touch_.x - SWEEP_STEP);
                if (touch_.x == stop)
                    pause_until_ = next + SWEEP_PAUSE;
            } else if (next >= pause_until_) {
                char name[24];
                std::snprintf(name, sizeof name, "gauges-x%03d", int(stop));
                set_stage(out, name);
                // The index moves on while the finger stays down, so the next step finds touch_.x
                // away from the new stop and slides. After the last stop the phase changes, which
                // keeps the index inside SWEEP_STOPS.
                if (++sweep_stop_ == SWEEP_STOPS.size()) {
                    touch_.pressed = false;
                    phase_ = Phase::Finishing;
                    phase_start_ = next;
                }
            }
            break;
        }
        case Phase::Finishing:
            if (next >= phase_start_ + SETTLE) {
                set_stage(out, "last");
                out.end = true;
            }
            break;
    }
    out.touch = touch_;
    return out;
}

}  // namespace novixemu
