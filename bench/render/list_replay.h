// A display list replayed through another 2D library, for comparison with the display engine:
// this class reads the words (graphics state, its save stack, the vertex pairing, bitmap handles
// and their alpha masks) and hands each shape to the library's drawing calls below. Only what the
// benchmark's lists use is replayed: clears, discs, round-capped lines, edge strips and 4-bit
// alpha bitmaps drawn at one texel per pixel.
//
// Coordinates are pixels as doubles, pixel (x, y) the square [x, x + 1) x [y, y + 1), as in the
// engine. Colours are 0xRRGGBB with an alpha of 0..255. The frame is PANEL_WIDTH x PANEL_HEIGHT.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "memory/chip_memory.h"
#include "render/graphics_state.h"

namespace render_bench {

// A bitmap cell's alpha, 0..255, one byte a pixel, `width` bytes a row.
struct AlphaMask {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

struct Colour {
    uint32_t rgb;
    uint32_t alpha;
};

class ListReplay {
  public:
    virtual ~ListReplay() = default;
    ListReplay(const ListReplay&) = delete;
    ListReplay& operator=(const ListReplay&) = delete;

    // Draws `list` over a black frame.
    void draw(std::span<const uint32_t> list);
    // 0x00RRGGBB.
    virtual uint32_t pixel(int x, int y) const = 0;

  protected:
    // `setup` is the list that defines the bitmap handles, as the engine saw it before.
    ListReplay(const novixemu::ChipMemory& memory, std::span<const uint32_t> setup);

    // The library's side. A clip is the panel part of the clip rectangle, half-open.
    virtual void begin_frame() = 0;
    virtual void end_frame() {}
    virtual void set_clip(const novixemu::ClipRect& clip) = 0;
    virtual void clear(const novixemu::ClipRect& clip, uint32_t rgb) = 0;
    virtual void disc(double x, double y, double radius, Colour colour) = 0;
    // A segment stroked `width` wide with round caps.
    virtual void line(double ax, double ay, double bx, double by, double width, Colour colour) = 0;
    // The polygon from a to b and up past the top of the panel.
    virtual void area_above(double ax, double ay, double bx, double by, Colour colour) = 0;
    // Mask `index` was made from `mask` once (add_mask) and is drawn with its top left at (x, y).
    virtual void add_mask(size_t index, const AlphaMask& mask) = 0;
    virtual void draw_mask(size_t index, double x, double y, Colour colour) = 0;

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

    size_t mask_for(uint32_t handle, uint32_t cell);
    void execute(uint32_t word, bool draw);
    void vertex(uint32_t word);
    void clip_changed();
    Colour colour() const { return {state_.rgb, state_.alpha}; }

    const novixemu::ChipMemory& memory_;
    novixemu::BitmapHandle handles_[32];
    std::map<uint64_t, size_t> masks_;
    ReplayState state_;
    std::vector<ReplayState> saved_;
    bool have_pending_ = false;
    double pending_x_ = 0, pending_y_ = 0;
};

}  // namespace render_bench
