// The bitmap stage: samples a bitmap handle's cell over the pixels of its draw rectangle and
// hands each row of texels on for blending.
//
// Contract
// - The draw rectangle is draw_width x draw_height pixels with its top left corner at the vertex
//   (1/16 pixel); a pixel belongs to it when its centre lies inside (half-open).
// - A pixel at (x, y) relative to the vertex, measured to its centre, samples the layout at
//   (u, v) = (a x + b y + c, d x + e y + f) bitmap pixels: the texel containing (u, v) (nearest),
//   or the four texels around it weighted by distance to their centres (bilinear).
// - The layout of a cell is (stride x 8 / bits per texel) x height texels from
//   handle.cell_address(cell); outside it the sample wraps per axis (wrap bit) or is transparent.
//   Memory is read through ChipMemory, so a program may rewrite a bitmap while it is drawn.
// - Alpha formats (L1, L4, L8) give white texels with their alpha; colour formats give their
//   colour, which the blend multiplies by the current colour. A format the chip does not have
//   (5, 8 and up) samples as transparent.
#pragma once

#include <cstdint>
#include <span>

#include "memory/chip_memory.h"
#include "render/blend.h"
#include "render/fixed_point.h"
#include "render/graphics_state.h"
#include "render/text_cells.h"

namespace novixemu {

class TexelRowSink {
  public:
    virtual ~TexelRowSink() = default;
    virtual void row(const TexelRow& texels) = 0;
    // Several rows of one bitmap, top to bottom: text comes this way.
    virtual void rows(std::span<const TexelRow> texels) {
        for (const TexelRow& r : texels)
            row(r);
    }
    // True for a sink that takes text (4-bit layouts at one texel per pixel) as the layout's
    // words (TexelRow::l4) or as a decoded cell to draw (text_cell): the blend's. Every other
    // sink gets each row's alpha per pixel, as for any other bitmap.
    virtual bool takes_packed_text() const { return false; }
    // A decoded cell where `at` places it; only called when takes_packed_text().
    virtual void text_cell(TextCell& cell, const CellPlacement& at) {
        (void)cell;
        (void)at;
    }
};

// Bits per texel of a format, 0 for a format the chip does not have.
int bits_per_texel(BitmapFormat format);

// The graphics-space bytes that sample_bitmap may read for one cell: its layout, stride x height
// bytes from the cell's address, wrapping at 2^20; none for a format the chip does not have.
struct GraphicsRange {
    uint32_t address = 0;
    uint32_t bytes = 0;
};
GraphicsRange bitmap_cell_bytes(const BitmapHandle& handle, uint32_t cell);

// With `cells`, text (a 4-bit alpha layout drawn at one texel per pixel, neither scaled nor
// wrapped) goes through the decoded cells kept there (text_cells.h).
void sample_bitmap(const ChipMemory& memory, const BitmapHandle& handle, uint32_t cell,
                   FinePoint top_left, const BitmapTransform& xform, const ClipRect& clip,
                   TexelRowSink& sink, TextCells* cells = nullptr);

}  // namespace novixemu
