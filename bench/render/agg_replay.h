// The display lists drawn with Anti-Grain Geometry, for comparison, as its own programs draw:
// one scanline rasteriser and scanline reused for every shape, a round-capped conv_stroke of
// width 2r per segment, an ellipse per disc, a polygon per edge strip pair, and each bitmap cell
// kept as serialised scanlines (the way AGG's font cache keeps glyphs), so that only its inked
// spans are blended. A clear fills the rows of its rectangle directly. The frame is 32-bit BGRA
// in memory (0xAARRGGBB words), kept opaque.
#pragma once

#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <vector>

#include "list_replay.h"

namespace render_bench {

class AggReplay final : public ListReplay {
  public:
    AggReplay(const novixemu::ChipMemory& memory, std::span<const uint32_t> setup);

    uint32_t pixel(int x, int y) const override;

  private:
    using PixelFormat = agg::pixfmt_bgra32;
    using BaseRenderer = agg::renderer_base<PixelFormat>;

    void begin_frame() override;
    void set_clip(const novixemu::ClipRect& clip) override;
    void clear(const novixemu::ClipRect& clip, uint32_t rgb) override;
    void disc(double x, double y, double radius, Colour colour) override;
    void line(double ax, double ay, double bx, double by, double width, Colour colour) override;
    void area_above(double ax, double ay, double bx, double by, Colour colour) override;
    void add_mask(size_t index, const AlphaMask& mask) override;
    void draw_mask(size_t index, double x, double y, Colour colour) override;

    template <typename Path>
    void fill(Path& path, Colour colour);

    std::vector<uint32_t> pixels_;
    agg::rendering_buffer buffer_;
    PixelFormat format_;
    BaseRenderer base_;
    agg::rasterizer_scanline_aa<> rasterizer_;
    agg::scanline_p8 scanline_;
    agg::path_storage path_;
    agg::conv_stroke<agg::path_storage> stroke_;
    std::vector<std::vector<agg::int8u>> masks_;  // serialised scanlines, one per cell
};

}  // namespace render_bench
