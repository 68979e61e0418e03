// The colour table of one GIF image, chosen so that the panel's colours stay exact.
//
// A GIF image has at most 256 colours; one of them is kept for "transparent" (a pixel the
// previous image already shows), which leaves 255. The panel shows few colours at a time, so an
// image normally gets exactly the colours its pixels have. When an image has more than 255, the
// 255 most frequent colours are kept exact and each other colour is drawn as the nearest of
// them (smallest squared distance in RGB); in the demo those are the rare in-between shades at
// the antialiased edges, where a small error is least visible.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace novixemu {

inline constexpr uint32_t GIF_OPAQUE_COLOURS = 255;
inline constexpr uint8_t GIF_TRANSPARENT_INDEX = 255;

class GifPalette {
  public:
    // The palette of `pixels` (0x00RRGGBB); `skip` marks pixels that will be transparent.
    GifPalette(std::span<const uint32_t> pixels, std::span<const uint8_t> skip);

    const std::vector<uint32_t>& colours() const { return colours_; }
    bool exact() const { return exact_; }
    // The index of an opaque pixel's colour (the nearest kept colour when not exact).
    uint8_t index_of(uint32_t colour) const;

  private:
    struct Slot {
        uint32_t colour = 0;
        uint32_t count = 0;  // pixels of this colour; 0: an empty slot
        uint8_t index = 0;
    };
    Slot& slot(uint32_t colour);
    const Slot* find(uint32_t colour) const;

    std::vector<Slot> slots_;  // open addressing, a power of two in size
    std::vector<uint32_t> colours_;
    bool exact_ = true;
};

}  // namespace novixemu
