// What the display engine tells whoever looks over its shoulder while it draws one list: each word
// with the state it leaves, the graphics-space bytes a bitmap draw is about to read, and the
// coverage of every shape. Frame captures and the inspector are its only users; a frame drawn
// without an observer takes none of these paths (one test per list, none per word or pixel).
//
// Contract
// - Calls come on the thread that renders, in list order: word_begins(i), then whatever word i
//   reads and covers, then word_ends(i), for every word executed, dl_list_end included.
// - reading(): called before the bytes are read, so an observer may fill the memory the engine
//   is given (a capture renders from its own copy). The range wraps at 2^20 like every graphics
//   address; bytes outside it are never read for that draw.
// - covered() and texels() come only while wants_coverage() is true. `drawn` true: the spans as
//   clipped and painted (a clear reports its rectangle at full coverage). `drawn` false: the same
//   shape's spans over the whole panel, with nothing painted, reported after the drawn ones and
//   only when wants_unclipped() said so for the shape's clip. Pointers are valid during the call.
#pragma once

#include <array>
#include <cstdint>

#include "render/blend.h"
#include "render/fixed_point.h"
#include "render/graphics_state.h"

namespace novixemu {

// The engine's state as a word leaves it: the list's graphics state and the handle definitions.
struct RenderState {
    const GraphicsState& graphics;
    const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles;
};

class RenderObserver {
  public:
    virtual ~RenderObserver() = default;

    virtual void word_begins(uint32_t /*index*/, uint32_t /*word*/) {}
    virtual void word_ends(uint32_t /*index*/, const RenderState& /*after*/) {}
    // Cell `cell` of bitmap handle `handle` is about to be drawn from `bytes` bytes at `address`.
    virtual void reading(uint32_t /*handle*/, uint32_t /*cell*/, uint32_t /*address*/,
                         uint32_t /*bytes*/) {}

    virtual bool wants_coverage() const { return false; }
    virtual bool wants_unclipped(const ClipRect& /*clip*/) const { return false; }
    virtual void covered(int /*y*/, int /*x_begin*/, int /*x_end*/, const Coverage8* /*coverage*/,
                         bool /*drawn*/) {}
    virtual void texels(const TexelRow& /*row*/, bool /*drawn*/) {}
};

}  // namespace novixemu
