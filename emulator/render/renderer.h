// The display engine: executes a display list word by word and draws one frame of the panel.
//
// Contract
// - Each renderer is used by one thread at a time (the display's, or a second thread drawing
//   some of a frame's rows: render_rows()). The display-list words come from the snapshot the
//   display took at the last swap; bitmaps and fonts are read from chip memory (20-bit graphics
//   space) while the coprocessor may be writing it (see chip_memory.h).
// - It draws into a Frame (frame.h): 480 x 272 pixels of 0x00RRGGBB and a tag byte each.
// - Bitmap handle definitions (32 handles) are chip state that outlives a list; reset() restores
//   the power-on definitions, which preset the built-in fonts' handles. Everything else (colour,
//   clip, transform, ...) starts from GraphicsState's power-on values at every list.
// - A frame starts black with tag 0 everywhere; the list's words draw over it.
// - With an observer (render_observer.h), each word, the bytes each bitmap draw reads and the
//   coverage of each shape are reported to it as the list is drawn; the picture is the same.
// - Primitive vertices: PRIM_POINTS and PRIM_BITMAPS draw per vertex, PRIM_LINES and
//   PRIM_RECTANGLES per pair, PRIM_LINE_STRIP and PRIM_EDGE_ABOVE per consecutive pair (a strip).
//   dl_begin_prims starts a new pairing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "memory/chip_memory.h"
#include "render/frame.h"
#include "render/graphics_state.h"

namespace novixemu {

class RenderObserver;

inline constexpr int DISPLAY_LIST_WORDS = MEM_DISPLAY_LIST_SIZE / 4;

// Counters since reset(); read them on the display thread (or once it has stopped).
struct RenderStats {
    uint64_t frames = 0;
    uint64_t unknown_words = 0;       // display-list words skipped because their opcode is unknown
    uint32_t first_unknown_word = 0;  // the first of them, for a one-time report; 0 while none
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Power-on state: all handles cleared, then the built-in fonts' handles defined.
    void reset();

    // Executes `list` (stops at dl_list_end or after DISPLAY_LIST_WORDS words) and draws it into
    // `frame`, which it fully overwrites.
    void render_frame(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                      RenderObserver* observer = nullptr);
    // The same list, drawing only the panel rows first_row..end_row - 1: they come out exactly as
    // render_frame() draws them, and nothing else of `frame` is written, so two renderers given
    // the same handles can draw one frame's rows side by side on two threads.
    void render_rows(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                     int first_row, int end_row);

    const RenderStats& stats() const;

    // The current definition of a bitmap handle (0..31), as the words so far have left it.
    const BitmapHandle& bitmap_handle(uint32_t handle) const;
    // All of them: what a frame capture saves before its list, and a replay restores.
    const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& bitmap_handles() const;
    void set_bitmap_handles(const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles);

  private:
    void render(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                RenderObserver* observer, const ClipRect& rows);

    struct State;
    State* state_;
};

// What lies outside REG_LINE_VISIBLE x REG_FRAME_VISIBLE goes black with tag 0: the panel shows
// only the visible part of each line and frame.
void blank_outside_visible(Frame& frame, uint32_t visible_width, uint32_t visible_height);

}  // namespace novixemu
