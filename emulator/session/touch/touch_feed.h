// The touches of a run that come from no person: the front ends' side of the autopilot and of
// touch scripts.
//
// Contract
// - check_touch_input() runs before the chip starts: a touch script that cannot be read or parsed
//   is refused there with its one-line error ("line N: ...").
// - A TouchFeed lives on the front end's thread for one run. before_first_frame() sets the touch
//   of the first frame; after_frame() is called while the front end holds a displayed frame and
//   sets the touch of the next one. Without a driver (mouse, none) both do nothing.
// - Stage captures are named frame-NNNNNN-STAGE.png, NNNNNN the displayed frame's number.
#pragma once

#include <memory>
#include <string>

#include "core/chip_face.h"
#include "session/run_settings.h"
#include "session/touch/touch_driver.h"

namespace novixemu {

bool check_touch_input(const RunSettings& run, std::string& error);

class TouchFeed {
  public:
    TouchFeed(ChipFace& chip, const RunSettings& run);

    void before_first_frame();
    // The driver's step for the frame the front end holds: its touch is applied, its stage and
    // end are the front end's to act on.
    TouchStep after_frame();

    static std::string stage_file_name(uint64_t frame_number, const std::string& stage);

  private:
    ChipFace& chip_;
    std::unique_ptr<TouchDriver> driver_;
};

}  // namespace novixemu
