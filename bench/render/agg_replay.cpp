/*
 * Draws the shapes that a ListReplay walk asks for, using AGG, into an array of pixels the object
 * owns. Discs, lines and areas become a path and go through fill, which rasterises them and blends
 * the scanlines into base_. Bitmap cells skip the rasteriser: add_mask stores their spans once and
 * draw_mask blends them at each use. The clip therefore lives in both base_ and rasterizer_, and
 * set_clip keeps the two in step.
 */
#include "agg_replay.h"

#include "agg_peer.h"

#include <agg_scanline_storage_aa.h>

#include <algorithm>

namespace render_bench {

namespace {

using namespace novixemu;

agg::rgba8 colour_of(Colour c) {
    return agg::rgba8(c.rgb >> 16 & 0xFF, c.rgb >> 8 & 0xFF, c.rgb & 0xFF, c.alpha);
}

}  // namespace

// buffer_ points into pixels_, and format_, base_ and stroke_ each refer to the member declared
// before them, so the order of the members matters and pixels_ must keep its size.
AggReplay::AggReplay(const ChipMemory& memory, std::span<const uint32_t> setup)
    : ListReplay(memory, setup),
      pixels_(size_t(PANEL_WIDTH * PANEL_HEIGHT)),
      buffer_(reinterpret_cast<agg::int8u*>(pixels_.data()), PANEL_WIDTH, PANEL_HEIGHT,
              PANEL_WIDTH * 4),
      format_(buffer_),
      base_(format_),
      stroke_(path_) {
    stroke_.line_cap(agg::round_cap);
}

void AggReplay::begin_frame() {
    set_clip(ClipRect::panel());
    clear(ClipRect::panel(), 0);
}

void AggReplay::set_clip(const ClipRect& clip) {
    // Both inclusive of their last pixel: an empty clip leaves the renderer's box empty.
    base_.clip_box(clip.x0, clip.y0, clip.x1 - 1, clip.y1 - 1);
    // This box is in outline coordinates, so the far edge goes in whole: for columns 10 to 19 the
    // renderer gets 10 and 19, the rasteriser 10 and 20.
    rasterizer_.clip_box(clip.x0, clip.y0, clip.x1, clip.y1);
}

void AggReplay::clear(const ClipRect& clip, uint32_t rgb) {
    const uint32_t opaque = 0xFF000000u | rgb;
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(buffer_.row_ptr(y));
        std::fill(row + clip.x0, row + clip.x1, opaque);
    }
}

template <typename Path>
void AggReplay::fill(Path& path, Colour colour) {
    // The rasteriser is shared, and without the reset the previous shape would be filled again
    // with this one.
    rasterizer_.reset();
    rasterizer_.add_path(path);
    agg::render_scanlines_aa_solid(rasterizer_, scanline_, base_, colour_of(colour));
}

void AggReplay::disc(double x, double y, double radius, Colour colour) {
    agg::ellipse ellipse(x, y, radius, radius);
    fill(ellipse, colour);
}

void AggReplay::line(double ax, double ay, double bx, double by, double width, Colour colour) {
    path_.remove_all();
    path_.move_to(ax, ay);
    path_.line_to(bx, by);
    stroke_.width(width);
    fill(stroke_, colour);
}

void AggReplay::area_above(double ax, double ay, double bx, double by, Colour colour) {
    path_.remove_all();
    path_.move_to(ax, ay);
    path_.line_to(bx, by);
    path_.line_to(bx, -1);
    path_.line_to(ax, -1);
    path_.close_polygon();
    fill(path_, colour);
}

void AggReplay::add_mask(size_t index, const AlphaMask& mask) {
    agg::scanline_storage_aa8 storage;
    agg::scanline_u8 row;
    storage.prepare();
    row.reset(0, mask.width);
    for (int y = 0; y < mask.height; ++y) {
        row.reset_spans();
        const uint8_t* alpha = mask.alpha.data() + size_t(y * mask.width);
        for (int x = 0; x < mask.width;) {
            if (alpha[x] == 0) {
                ++x;
                continue;
            }
            // A run ends at the first zero: alphas 0, 0, 136, 255, 0 give one span at x = 2, two
            // pixels long.
            int end = x;
            while (end < mask.width && alpha[end] != 0)
                ++end;
            row.add_cells(x, unsigned(end - x), alpha + x);
            x = end;
        }
        if (row.num_spans() != 0) {
            row.finalize(y);
            storage.render(row);
        }
    }
    // Indices must arrive in rising order, as mask_for hands them out: a lower one would cut off
    // later masks.
    masks_.resize(index + 1);
    masks_[index].resize(storage.byte_size());
    storage.serialize(masks_[index].data());
}

void AggReplay::draw_mask(size_t index, double x, double y, Colour colour) {
    const std::vector<agg::int8u>& data = masks_[index];
    // The adaptor rounds the position to whole pixels: x = 10.25 draws from column 10.
    agg::serialized_scanlines_adaptor_aa8 glyph(data.data(), unsigned(data.size()), x, y);
    agg::serialized_scanlines_adaptor_aa8::embedded_scanline row;
    agg::renderer_scanline_aa_solid<BaseRenderer> solid(base_);
    solid.color(colour_of(colour));
    agg::render_scanlines(glyph, row, solid);
}

uint32_t AggReplay::pixel(int x, int y) const {
    return pixels_[size_t(y * PANEL_WIDTH + x)] & 0xFFFFFF;
}

std::unique_ptr<ListReplay> make_agg_replay(const ChipMemory& memory,
                                            std::span<const uint32_t> setup, std::string*) {
    return std::make_unique<AggReplay>(memory, setup);
}

}  // namespace render_bench
