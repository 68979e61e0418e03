// The window's inspector: a key freezes the frame (the run pauses on the next recorded frame),
// and then the window shows, for the panel pixel under the pointer, the word that last wrote it
// and the state it drew with; two keys step through the list, showing the panel after word N
// with that word's primitive outlined.
//
// Contract
// - The frozen frame's capture arrives through FrontEnd::inspect() and is opened with the
//   inspector the front ends' layer handed over (FrontEndRequest::inspector): this module links
//   none of the library. A capture it cannot open gives one line on stderr and no freeze.
// - The inspection ends when the run goes on (the inspect key again, or the pause key).
// - What the overlay shows is also written to stderr, one line each time it changes, so that a
//   person with a terminal (or a test) can read it: "novixemu: inspect: pixel X,Y: word N ...",
//   "novixemu: inspect: after word N ...".
// - A capture written by its key is said by the run loop, on stderr and in the window's notices
//   (above these lines while inspecting).
// - All calls come on the run loop's thread (session/front_end.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/window/overlays.h"
#include "frontends/window/panel_placement.h"
#include "session/front_end.h"

namespace novixemu {

class WindowInspection {
  public:
    explicit WindowInspection(const FrameInspector* inspector) : inspector_(inspector) {}

    bool active() const { return frame_ != nullptr; }
    // The inspect key: freeze, or go on.
    void toggle(RunControls& controls);
    // The step keys: +1 the next word, -1 the one before (the first step shows the first word).
    void step(int direction);

    void open(const uint8_t* capture, size_t size);
    // The run's state as presented: a run that goes on ends the inspection.
    void run_status(const RunStatus& status);
    void pointer_at(std::optional<PanelPoint> pixel);

    // The picture to show instead of the frame, while stepping through the list: 480 x 272
    // 0x00RRGGBB, or nullptr for the frozen frame itself.
    const uint32_t* stepped_picture() const;

    // The inspection's lines over the panel, at its bottom edge; empty when not inspecting.
    const OverlayImage& image() const { return image_; }

  private:
    void show();
    void say(std::string& last, const std::string& line);
    void draw_lines(const std::vector<std::string>& lines);

    const FrameInspector* inspector_;
    std::unique_ptr<InspectedFrame> frame_;
    int32_t selected_ = -1;  // the word stepped to; -1: the whole frame
    std::vector<uint32_t> stepped_;
    std::optional<PanelPoint> pointer_;
    std::optional<int32_t> said_writer_;  // the pointer's word last said on stderr (-1: none)
    std::string said_word_;
    OverlayImage image_;
};

}  // namespace novixemu
