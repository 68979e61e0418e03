/*
 * Drains SDL's event queue and sends each event on: to the run's controls, the presentation, the
 * overlay switches or the inspection. Keys are looked up in the shared key table, while mouse
 * events become panel points through the presentation. The last mouse point and the touching state
 * are kept between polls, so that a drag can continue and a release is sent once.
 */
#include "frontends/window/events.h"

#include "frontends/window/key_table.h"

namespace novixemu {

void WindowEvents::poll(RunControls& controls) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                controls.end_run();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key(e.key, controls);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN, controls);
                break;
            case SDL_MOUSEMOTION:
                // Motion carries the current touch state as the button state. Once a drag leaves
                // the panel that state is cleared, so coming back does not touch again until a new
                // press.
                pointer(e.motion.x, e.motion.y, touching_, controls);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_LEAVE ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Cleared before it is passed on, so the inspection sees that no panel pixel
                    // is pointed at.
                    mouse_.reset();
                    inspection_.pointer_at(mouse_);
                    lift(controls);
                }
                break;
            default:
                break;
        }
    }
}

void WindowEvents::key(const SDL_KeyboardEvent& e, RunControls& controls) {
    const KeyBinding* b = find_key(e.keysym.sym);
    if (!b)
        return;
    // Handled ahead of the press-only filter below, because the key's release must reach the
    // controls to end it.
    if (b->action == KeyAction::FastForward) {
        controls.set_fast_forward(e.type == SDL_KEYDOWN);
        return;
    }
    if (e.type != SDL_KEYDOWN || e.repeat)
        return;
    switch (b->action) {
        case KeyAction::EndRun:
            controls.end_run();
            break;
        case KeyAction::Help:
            switches_.help = !switches_.help;
            break;
        case KeyAction::Pause:
            controls.toggle_pause();
            break;
        case KeyAction::Step:
            controls.step_one_frame();
            break;
        case KeyAction::ZoomIn:
            presentation_.zoom(+1);
            break;
        case KeyAction::ZoomOut:
            presentation_.zoom(-1);
            break;
        case KeyAction::Fullscreen:
            presentation_.toggle_fullscreen();
            break;
        case KeyAction::FitToWindow:
            presentation_.toggle_fitted();
            break;
        case KeyAction::StatusOverlay:
            switches_.status = !switches_.status;
            break;
        case KeyAction::Crosshair:
            switches_.crosshair = !switches_.crosshair;
            break;
        case KeyAction::Record:
            controls.toggle_recording();
            break;
        case KeyAction::Screenshot:
            controls.screenshot();
            break;
        case KeyAction::Capture:
            controls.capture_frame();
            break;
        case KeyAction::Inspect:
            inspection_.toggle(controls);
            break;
        case KeyAction::InspectNext:
            inspection_.step(+1);
            break;
        case KeyAction::InspectPrevious:
            inspection_.step(-1);
            break;
        // Already handled above; the case keeps every action listed in the switch.
        case KeyAction::FastForward:
            break;
    }
}

void WindowEvents::pointer(int window_x, int window_y, bool button_down, RunControls& controls) {
    mouse_ = presentation_.panel_point_at(window_x, window_y);
    inspection_.pointer_at(mouse_);
    // Off the panel the finger has left the glass.
    if (!button_down || !mouse_) {
        lift(controls);
        return;
    }
    // Recorded even when another source does the touching, in which case nothing is sent to the
    // controls.
    touching_ = true;
    if (person_touches_)
        controls.touch(mouse_->x, mouse_->y, true);
}

void WindowEvents::lift(RunControls& controls) {
    // Motion without the button also ends up here, so this test keeps the controls from receiving
    // a release for every mouse move.
    if (!touching_)
        return;
    touching_ = false;
    if (person_touches_)
        controls.touch(0, 0, false);
}

}  // namespace novixemu
