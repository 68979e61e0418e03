// Pictures of the panel: after any word of the list with that word's primitive outlined, the tag
// buffer in false colour, and where two frames differ.
#pragma once

#include <cstdint>

#include "inspect/list_view.h"
#include "inspect/picture.h"
#include "inspect/replay.h"

namespace novixemu::inspect {

// The panel once words 0..`word` have run, with the pixels `word` painted outlined, or, for a
// word that paints nothing (a state word, a primitive's first vertex), those its primitive paints.
// The outline is left out when `outlined` is false or nothing was painted.
Picture panel_after(const Replay& replay, const ListView& view, uint32_t word, Frame& scratch,
                    bool outlined = true);
// The pixels outlined for `word` by panel_after: empty when none.
PixelBox outline_of(const ListView& view, uint32_t word);

// A colour for each tag: 0 black, the others well apart in hue, the same on every run.
uint32_t tag_colour(uint8_t tag);
Picture tag_picture(const Frame& frame);

// The pixels where two frames differ in red over the first, dimmed; `differing` counts them and
// `box` holds them.
Picture difference_picture(const Frame& a, const Frame& b, uint32_t& differing, PixelBox& box);

}  // namespace novixemu::inspect
