// The display lists drawn with Cairo, for comparison: round-capped strokes of width 2r (one stroke
// per segment), filled arcs, a filled polygon for an edge strip, an A8 mask surface per bitmap
// cell (made once and kept, as a text renderer keeps its glyphs) and a clip per clip rectangle;
// a clear paints its rectangle with the SOURCE operator, which pixman does as a fill of rows.
// Cairo shares the engine's pixel-centre convention.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "list_replay.h"

namespace render_bench {

class CairoReplay final : public ListReplay {
  public:
    CairoReplay(const novixemu::ChipMemory& memory, std::span<const uint32_t> setup);
    ~CairoReplay() override;

    uint32_t pixel(int x, int y) const override;
    void write_png(const std::string& path) { cairo_surface_write_to_png(surface_, path.c_str()); }

  private:
    void begin_frame() override;
    void end_frame() override;
    void set_clip(const novixemu::ClipRect& clip) override;
    void clear(const novixemu::ClipRect& clip, uint32_t rgb) override;
    void disc(double x, double y, double radius, Colour colour) override;
    void line(double ax, double ay, double bx, double by, double width, Colour colour) override;
    void area_above(double ax, double ay, double bx, double by, Colour colour) override;
    void add_mask(size_t index, const AlphaMask& mask) override;
    void draw_mask(size_t index, double x, double y, Colour colour) override;

    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::vector<cairo_surface_t*> masks_;
};

}  // namespace render_bench
