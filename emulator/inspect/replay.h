// A frame capture drawn again by the display engine: the bytes it holds placed in a chip memory
// of its own (every other byte 0), the bitmap handles set as its list began, the list drawn, and
// what lies outside its visible size blanked, exactly as the display did when it showed the frame.
//
// Contract
// - draw() gives the same picture and tag buffer on every target and every time; with `words`
//   less than the list's length it stops after that many words (the panel after word words-1).
// - An observer sees the drawing (render/render_observer.h). The frame is cleared to black and tag
//   0 first, so an observer's "before" of the first word is what the panel starts from.
// - The Replay keeps a reference to the capture, which must outlive it.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "core/capture_file.h"
#include "render/render_observer.h"
#include "render/renderer.h"

namespace novixemu::inspect {

class Replay {
  public:
    explicit Replay(const CaptureFile& capture);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    void draw(Frame& frame, RenderObserver* observer = nullptr,
              size_t words = std::numeric_limits<size_t>::max()) const;
    const ChipMemory& memory() const { return *memory_; }
    const CaptureFile& capture() const { return capture_; }

  private:
    const CaptureFile& capture_;
    std::unique_ptr<ChipMemory> memory_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace novixemu::inspect
