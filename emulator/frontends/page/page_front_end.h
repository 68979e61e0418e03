// The page as the run loop's screen: the canvas presents, the pointer touches, the keys control
// the run. It is this build's window (page_front_ends.cpp): `auto` and `window` both open it, on
// the worker that runs main().
//
// Contract (session/front_end.h)
// - take_picture() converts the held frame to the canvas's bytes in the front end's own buffer;
//   present() with a new picture hands it to page.js (page_exchange.h), first waiting until
//   page.js has put the one before on the canvas, as a window waits for vsync: every picture
//   presented is on the canvas for one animation frame. A hidden page presents nothing, and then
//   the run waits. Fast-forwarding, a picture that would have to wait is not handed over (a later
//   one will be): waiting for the page there would hold the chip near the page's own rate.
// - present() also reports whether the program's next list is waiting (a swap pending), so that
//   a person or a test stepping frame by frame can tell a program that keeps up from one that
//   is still building its list.
// - poll_input() hands the pointer to the run loop as the touch, and the keys (pause, step,
//   fast-forward while held, end the run, record, capture the frame) as controls. The capture is
//   written into the module's file system and said on stderr, where page.js takes it
//   (inspector.js).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "render/frame.h"
#include "session/front_end.h"

namespace novixemu {

// Always opens.
std::unique_ptr<FrontEnd> open_page(const FrontEndRequest& request, std::string& error);

class PageFrontEnd final : public FrontEnd {
  public:
    explicit PageFrontEnd(const FrontEndRequest& request);

    void poll_input(RunControls& controls) override;
    void take_picture(const uint32_t* rgb) override;
    void present(const RunStatus& status) override;

  private:
    void poll_pointer(RunControls& controls);

    alignas(16) std::array<uint8_t, size_t(PANEL_WIDTH) * PANEL_HEIGHT * 4> rgba_{};
    bool new_picture_ = false;
    bool touching_ = false;
    uint32_t pause_toggles_seen_ = 0, steps_seen_ = 0, end_requests_seen_ = 0,
             recording_toggles_seen_ = 0, captures_seen_ = 0;
    bool fast_forward_ = false;
};

}  // namespace novixemu
