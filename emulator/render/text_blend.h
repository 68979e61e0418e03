// Drawing a decoded text cell (text_cells.h) onto the frame: the blend stage of text, with the
// same result as blending its texels one by one (blend.h): colour by alpha x texel alpha, the tag
// where the texel alpha is at least one half while the tag mask is on.
//
// Contract
// - The cell is drawn where `at` places it (text_cells.h).
// - A group of four pixels that all hold the background colour a piece was last blended over,
//   in the same paint, takes the kept result (TextCell::over) rather than blending again; the
//   first group drawn that is one colour throughout chooses the background, and the kept results
//   are worked out anew when it or the paint differs from theirs.
#pragma once

#include "render/blend.h"
#include "render/text_cells.h"

namespace novixemu {

void blend_text_cell(const PixelTarget& target, const Paint& paint, TextCell& cell,
                     const CellPlacement& at);

}  // namespace novixemu
