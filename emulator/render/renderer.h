// The display engine: executes a display list word by word and draws one frame of the panel.
//
// Contract
// - Called on the display thread only. The display-list words come from the snapshot the display
//   took at the last swap; bitmaps and fonts are read from chip memory (20-bit graphics space)
//   while the coprocessor may be writing it (see chip_memory.h).
// - The colour buffer is 480 x 272 pixels, row-major, top row first, each 0x00RRGGBB. The tag
//   buffer has the same layout, one byte a pixel.
// - Bitmap handle definitions (32 handles) are chip state that outlives a list; reset() restores
//   the power-on definitions, which preset the built-in fonts' handles.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/chip_memory.h"

namespace novixemu {

inline constexpr int PANEL_WIDTH = 480;
inline constexpr int PANEL_HEIGHT = 272;
inline constexpr int DISPLAY_LIST_WORDS = MEM_DISPLAY_LIST_SIZE / 4;

struct Frame {
    std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT> rgb{};
    std::array<uint8_t, PANEL_WIDTH * PANEL_HEIGHT> tag{};
};

struct RenderStats {
    uint64_t unknown_words = 0;  // display-list words skipped because their opcode is unknown
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Power-on state: all handles cleared, then the built-in fonts' handles defined.
    void reset(const ChipMemory& memory);

    // Executes `list` (stops at dl_list_end or after DISPLAY_LIST_WORDS words) and draws it into
    // `frame`, which it fully overwrites.
    void render_frame(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame);

    const RenderStats& stats() const;

private:
    struct State;
    State* state_;
};

}  // namespace novixemu
