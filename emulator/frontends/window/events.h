// The window's input: SDL's events turned into what they mean.
//
// Contract
// - Keys go through the key table (key_table.h): what concerns the run (end, pause, step, fast
//   forward, record, screenshot) goes to the RunControls; what concerns only the window (zoom,
//   full screen, fit, overlays) to the presentation and the overlay switches; the inspector's
//   keys to the window's inspection (window_inspection.h), which also follows the mouse. A held
//   key's repeats are ignored; fast forward lasts from its key's press to its release.
// - The left mouse button is the touch, mapped through the panel's place in the window: press,
//   drag, release. Leaving the panel (or the window, or its focus) releases. With another touch
//   source the mouse only moves the crosshair.
// - Closing the window ends the run.
#pragma once

#include <SDL.h>

#include <optional>

#include "frontends/window/overlays.h"
#include "frontends/window/presentation.h"
#include "frontends/window/window_inspection.h"
#include "session/front_end.h"

namespace novixemu {

class WindowEvents {
  public:
    WindowEvents(Presentation& presentation, OverlaySwitches& switches,
                 WindowInspection& inspection, bool person_touches)
        : presentation_(presentation),
          switches_(switches),
          inspection_(inspection),
          person_touches_(person_touches) {}

    void poll(RunControls& controls);

    std::optional<PanelPoint> mouse() const { return mouse_; }
    bool touching() const { return touching_; }

  private:
    void key(const SDL_KeyboardEvent& e, RunControls& controls);
    void pointer(int window_x, int window_y, bool button_down, RunControls& controls);
    void lift(RunControls& controls);

    Presentation& presentation_;
    OverlaySwitches& switches_;
    WindowInspection& inspection_;
    const bool person_touches_;
    std::optional<PanelPoint> mouse_;  // the panel pixel under the mouse
    bool touching_ = false;
};

}  // namespace novixemu
