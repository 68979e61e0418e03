// Clears of colour and tag together, held back until something draws where they lie, so that a
// pixel a list clears twice (the whole panel, then a gauge's face) is written once.
//
// Contract
// - The frame as a list has left it so far is the target's buffers, except inside the pending
//   rectangles, which hold their clear colour (0x00RRGGBB) and tag whatever the buffers say there.
//   Pending rectangles never overlap.
// - clear() records a clear of colour and tag; a clear of only one of them is not held back (the
//   caller writes the pending pixels under it first with write(), then clears).
// - write(rect) puts the pending clears inside `rect` into the buffers; everything drawn inside
//   `rect` must come after it. write_all() at the end of a list leaves no clear pending.
// - At most CAPACITY rectangles are held; where a clear would split them into more, the parts
//   that do not fit are written at once, so the picture never depends on the capacity.
#pragma once

#include "render/blend.h"
#include "render/graphics_state.h"

namespace novixemu {

class PendingClears {
  public:
    static constexpr int CAPACITY = 16;

    explicit PendingClears(const PixelTarget& target) : target_(target) {}

    void clear(const ClipRect& rect, uint32_t rgb, uint8_t tag);
    void write(const ClipRect& rect);
    void write_all() { write(ClipRect::panel()); }
    // A solid paint over the whole of `rect` (fully covered): where one pending rectangle holds
    // all of it, `rect` stays pending in the colour and tag that painting over the clear gives,
    // and true; false (nothing changed) otherwise, and the caller draws as usual.
    bool paint_over(const ClipRect& rect, const Paint& paint);

  private:
    struct Pending {
        ClipRect rect;
        uint32_t rgb;
        uint8_t tag;
    };

    // Takes `rect` out of every pending rectangle; with `keep` the part taken is written first.
    void remove(const ClipRect& rect, bool keep);
    // Holds `p` back, or writes it where there is no room.
    void hold(const Pending& p);

    PixelTarget target_;
    Pending pending_[CAPACITY];
    int count_ = 0;
};

}  // namespace novixemu
