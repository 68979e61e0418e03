// The same display lists drawn with Cairo, for comparison: round-capped strokes of width 2r (one
// stroke per segment), filled arcs, a filled polygon for an edge strip, A8 masks for bitmap cells
// (built once per cell and cached, as a text renderer caches glyphs) and a clip per clear. Cairo
// shares the engine's pixel-centre convention: pixel (x, y) is the square [x, x + 1) x [y, y + 1).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "memory/chip_memory.h"
#include "render/graphics_state.h"

namespace render_bench {

class CairoReplay {
  public:
    // `setup` is the list that defines the bitmap handles, as the engine saw it before.
    CairoReplay(const novixemu::ChipMemory& memory, std::span<const uint32_t> setup);
    ~CairoReplay();
    CairoReplay(const CairoReplay&) = delete;
    CairoReplay& operator=(const CairoReplay&) = delete;

    void draw(std::span<const uint32_t> list);
    // 0x00RRGGBB, PANEL_WIDTH a row.
    uint32_t pixel(int x, int y);
    void write_png(const std::string& path) { cairo_surface_write_to_png(surface_, path.c_str()); }

  private:
    struct ReplayState {
        uint32_t rgb = 0xFFFFFF;
        uint32_t alpha = 255;
        uint32_t clear_rgb = 0;
        uint32_t thickness = 16;
        uint32_t radius = 16;
        uint32_t handle = 0;
        uint32_t cell = 0;
        uint32_t primitive = 0;
        int clip_x = 0, clip_y = 0, clip_w = novixemu::PANEL_WIDTH, clip_h = novixemu::PANEL_HEIGHT;
    };

    void apply_clip(cairo_t* cr);
    cairo_surface_t* mask_for(uint32_t handle, uint32_t cell);
    void execute(uint32_t word, bool draw);

    const novixemu::ChipMemory& memory_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    novixemu::BitmapHandle handles_[32];
    std::map<uint64_t, cairo_surface_t*> masks_;
    ReplayState state;
    std::vector<ReplayState> saved;
    bool have_pending = false;
    double pending_x = 0, pending_y = 0;
};

}  // namespace render_bench
